/*
 * Encodes calls, replies and progress notices as length-prefixed frames and decodes them again.
 * Calls and replies are encoded in two passes: the planner measures the payload, resolves objects
 * to handles and picks a form for each array, then the writer walks the same values in the same
 * order, using up those handles and forms while it sends chunks to a sink. Decoding moves one
 * cursor through the payload and checks lengths against the bytes left. An array of variants has
 * one permitted form for its contents, and the decoder applies the encoder's own choice to refuse
 * another.
 */
#include "automation/WireCodec.h"

#include "automation/PieceBlock.h"
#include "automation/SparseBlock.h"
#include "automation/TextBlock.h"
#include "automation/ValuedTexts.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace pairsheet::automation::wire {

namespace {

// The type bytes of the compact forms; generic variants use VariantType's order.
constexpr std::uint8_t kTextBlockType = static_cast<std::uint8_t>(VariantType::Array) + 1;
// These type bytes are chained to each other and to VariantType::Array, so moving one of them
// renumbers those after it on the wire, and both ends must change together.
constexpr std::uint8_t kSparseBlockType = kTextBlockType + 1;
constexpr std::uint8_t kPieceBlockType = kSparseBlockType + 1;
constexpr std::uint8_t kValuedTextBlockType = kPieceBlockType + 1;
// A value beside a text: u64 place, u8 kind, f64 number.
constexpr std::size_t kValueEntryBytes = 8 + 1 + 8;
// In a sparse block this byte opens a run and a u32 count follows; in the generic form it stands
// alone for one element.
constexpr auto kEmptyType = static_cast<std::uint8_t>(VariantType::Empty);
// The longest run of Empty elements one entry of a sparse block spells.
constexpr std::uint64_t kMaxSparseRun = 0xFFFFFFFF;
// An entry for a run of Empty elements: the Empty type byte and a u32 count.
constexpr std::uint64_t kSparseRunBytes = 1 + 4;

// A block of texts that did not arrive over the wire is spelled entry by entry; one that did
// already has its entries.
const TextBlock* asTextBlock(const TextCells& texts) {
    return dynamic_cast<const TextBlock*>(&texts);
}

// Null for any other kind of texts. formOf tests for that, so code that handles BlockForm::Pieces
// may dereference the result.
const PieceRows* asPieceRows(const TextCells& texts) {
    return dynamic_cast<const PieceRows*>(&texts);
}

// The elements of a block of variants whose values are all texts, seen as a block of texts.
class ElementTexts : public TextCells {
public:
    // Keeps a reference, so the block must outlive this view; the encoder creates it as a
    // temporary for a single textBlock call.
    explicit ElementTexts(const VariantArray& block) : block_(block) {}
    std::uint32_t rows() const override { return block_.rows(); }
    std::uint32_t columns() const override { return block_.columns(); }
    // An element without a string gives nothing. Under BlockForm::Texts that can only be an Empty
    // one, because BlockShape has ruled out other values.
    std::optional<std::string_view> text(std::uint32_t row, std::uint32_t column) const override {
        if (const auto* text = block_.element(row, column).get<std::string>())
            return *text;
        return std::nullopt;
    }

private:
    const VariantArray& block_;
};

// Calls run(count) for each stretch of Empty elements of a block of variants, sparse or not,
// and value(element) for every other element, in row order.
template <typename Run, typename Value>
void forEachRunOrValue(const VariantArray& block, Run&& run, Value&& value) {
    // The gaps between the stored places are the runs. Places 2 and 5 in a block of 8 give run(2),
    // value, run(2), value, run(2). This needs the places in ascending order.
    if (const SparseBlock* sparse = block.sparse()) {
        const auto places = sparse->places();
        const auto values = sparse->values();
        std::uint64_t next = 0;
        for (std::size_t i = 0; i < places.size(); ++i) {
            if (places[i] > next)
                run(places[i] - next);
            value(values[i]);
            next = places[i] + 1;
        }
        if (sparse->elementCount() > next)
            run(sparse->elementCount() - next);
        return;
    }
    // The dense branch gathers neighbouring Empty elements before it reports them, so here too no
    // two calls of run follow each other directly. BlockShape relies on that when it counts run
    // entries.
    std::uint64_t empty = 0;
    for (const Variant& element : block.values()) {
        if (element.type() == VariantType::Empty) {
            ++empty;
            continue;
        }
        if (empty > 0)
            run(empty);
        empty = 0;
        value(element);
    }
    if (empty > 0)
        run(empty);
}

// Calls visit(place, value) for each element of a block of texts that stands for a value, in row
// order, until visit returns false.
template <typename Visit> void forEachValue(const TextCells& texts, Visit&& visit) {
    // Spares a walk over the whole block when the texts rule out values from the start.
    if (!texts.mayHoldValues())
        return;
    // Places count from 0 over all elements, with or without a value, while rows and columns count
    // from 1: in a block of 3 columns, row 2, column 1 is place 3.
    std::uint64_t place = 0;
    for (std::uint32_t row = 1; row <= texts.rows(); ++row)
        for (std::uint32_t column = 1; column <= texts.columns(); ++column, ++place)
            if (const auto value = texts.value(row, column); value && !visit(place, *value))
                return;
}

std::uint64_t valueCount(const TextCells& texts) {
    std::uint64_t count = 0;
    forEachValue(texts, [&](std::uint64_t, const TextCells::Value&) { return ++count, true; });
    return count;
}

bool holdsValues(const TextCells& texts) {
    bool found = false;
    // The assignment yields true and its negation false, which ends the walk at the first value
    // found.
    forEachValue(texts, [&](std::uint64_t, const TextCells::Value&) { return !(found = true); });
    return found;
}

// Division rounded up: a run of 0xFFFFFFFF takes one entry, one more Empty element makes it two.
std::uint64_t sparseRunEntries(std::uint64_t count) {
    return (count + kMaxSparseRun - 1) / kMaxSparseRun;
}

// The order here is free, since the Writer maps each form to its type byte explicitly.
enum class BlockForm { Pieces, Texts, ValuedTexts, Sparse, Generic };

// What decides the one form a block of variants travels in: the form of texts when every value
// is a text (or there is none), else the sparse form when its runs take fewer bytes than one
// type byte per Empty element, else the generic form.
struct BlockShape {
    bool onlyTexts = true;
    std::uint64_t emptyElements = 0;
    std::uint64_t runEntries = 0;

    void run(std::uint64_t count) {
        emptyElements += count;
        runEntries += sparseRunEntries(count);
    }
    void value(const Variant& element) {
        onlyTexts = onlyTexts && element.type() == VariantType::String;
    }
    // One run costs 5 bytes, so a block with a number and a single run of 5 Empty elements stays
    // generic, and with a run of 6 it becomes sparse. The text test comes first, so a block with
    // nothing but Empty elements, or with none at all, travels as texts.
    BlockForm form() const {
        if (onlyTexts)
            return BlockForm::Texts;
        return runEntries * kSparseRunBytes < emptyElements ? BlockForm::Sparse
                                                            : BlockForm::Generic;
    }
};

// Used by the Planner to choose and by the Reader to check. A change to this choice makes blocks
// from a peer with the old rule unreadable.
BlockForm formOf(const VariantArray& block) {
    if (const TextCells* texts = block.texts()) {
        if (asPieceRows(*texts) != nullptr)
            return BlockForm::Pieces;
        return holdsValues(*texts) ? BlockForm::ValuedTexts : BlockForm::Texts;
    }
    BlockShape shape;
    forEachRunOrValue(
        block, [&](std::uint64_t count) { shape.run(count); },
        [&](const Variant& element) { shape.value(element); });
    return shape.form();
}

[[noreturn]] void throwTooLarge() {
    throw AutomationError(kInvalidArgument,
                          "Der Datenblock ist zu groß für die Übertragung zum Tabellenserver");
}

// The first pass over a frame: its exact payload size, every check that can refuse a value,
// and the handles of its objects in order. Whatever can fail fails here, before a streamed
// frame has sent anything that the peer would take for the start of a call.
class Planner {
public:
    explicit Planner(const HandleOf& handleOf) : handleOf_(handleOf) {}

    // Adds without a check, for small fixed parts; payloadLength tests the sum at the latest.
    void bytes(std::size_t count) { size_ += count; }
    void string(std::string_view text) {
        size_ += 4 + text.size();
        checkSize();
    }

    // Must count exactly the bytes that Writer::variant puts out, type byte included. A new type
    // needs a matching case in both, or finish throws after bytes have already gone to the sink.
    void variant(const Variant& value, bool insideArray = false) {
        switch (value.type()) {
        case VariantType::Empty:
            return bytes(1);
        case VariantType::Int16:
            return bytes(1 + 2);
        case VariantType::Int32:
        case VariantType::Error:
            return bytes(1 + 4);
        case VariantType::Double:
        case VariantType::Currency:
        case VariantType::Date:
            return bytes(1 + 8);
        case VariantType::Boolean:
            return bytes(1 + 1);
        case VariantType::String:
            bytes(1);
            return string(*value.get<std::string>());
        case VariantType::Object: {
            const auto& object = *value.get<std::shared_ptr<DispatchObject>>();
            // A null object takes a slot as well, because the Writer picks handles by position.
            handles_.push_back(object ? handleOf_(object) : kNullHandle);
            return bytes(1 + 4);
        }
        case VariantType::Array:
            return array(*value.get<std::shared_ptr<VariantArray>>(), insideArray);
        }
    }

    // The payload length for the header.
    std::uint32_t payloadLength() const {
        // Tested before the size is narrowed to 32 bits.
        checkSize();
        return static_cast<std::uint32_t>(size_);
    }
    // This and takeForms move the lists out, so one plan serves a single Writer.
    std::vector<std::uint32_t> takeHandles() { return std::move(handles_); }
    std::vector<BlockForm> takeForms() { return std::move(forms_); }

private:
    void array(const std::shared_ptr<VariantArray>& block, bool insideArray) {
        // Refusing null here is what lets Writer::variant dereference the block without a test.
        if (block == nullptr || insideArray)
            throw AutomationError(kTypeMismatch,
                                  "Ein Datenfeld kann keine weiteren Datenfelder enthalten");
        // The type byte, the rows and the columns, which come before the contents in whichever
        // form.
        bytes(1 + 4 + 4);
        const BlockForm form = formOf(*block);
        // Recorded in visiting order, so that the Writer need not decide again and cannot decide
        // differently.
        forms_.push_back(form);
        if (form == BlockForm::Pieces) {
            size_ += PieceBlock::spelledBytes(*asPieceRows(*block->texts()));
            return checkSize();
        }
        if (form == BlockForm::ValuedTexts) {
            // The count and 17 bytes for each value: three values add 4 + 51 = 55 bytes to those
            // of the texts.
            size_ += 4 + valueCount(*block->texts()) * kValueEntryBytes;
            return textBlock(*block->texts());
        }
        if (form == BlockForm::Texts) {
            if (const TextCells* texts = block->texts())
                return textBlock(*texts);
            return textBlock(ElementTexts(*block));
        }
        // Zero marks the generic form, in which an Empty element costs its type byte. A run of
        // 1000 adds 1000 bytes there and 5 in the sparse form.
        const std::uint64_t runBytes = form == BlockForm::Sparse ? kSparseRunBytes : 0;
        // Elements are measured with insideArray set, so an array among them is refused in this
        // pass.
        forEachRunOrValue(
            *block,
            [&](std::uint64_t count) {
                size_ += runBytes == 0 ? count : runBytes * sparseRunEntries(count);
                checkSize();
            },
            [&](const Variant& element) { variant(element, true); });
        checkSize();
    }
    void textBlock(const TextCells& texts) {
        // Texts that know their encoded size need no walk; for others the entries are added up,
        // each a u32 header and its bytes.
        if (const auto known = texts.entryBytes()) {
            bytes(*known);
        } else {
            TextBlock::forEachEntry(texts, [this](std::uint32_t, std::string_view text) {
                // The Writer relies on this test and spells the entries without repeating it.
                if (text.size() > TextBlock::kMaxTextBytes)
                    throwTooLarge();
                size_ += 4 + text.size();
            });
        }
        checkSize();
    }
    void checkSize() const {
        if (size_ > kMaxFrameBytes)
            throwTooLarge();
    }

    const HandleOf& handleOf_;
    std::size_t size_ = 0;
    std::vector<std::uint32_t> handles_;
    std::vector<BlockForm> forms_;
};

// The second pass: the bytes themselves, gathered in a buffer of at most chunkBytes that goes
// to the sink whenever it is full.
class Writer {
public:
    // A chunk size of 0 is raised to 1, since put would otherwise loop without using up any input.
    // The header announces the payload alone, while frameBytes_ includes the header because sent_
    // counts it too.
    Writer(const ByteSink& sink, std::size_t chunkBytes, std::uint32_t payloadLength, Planner& plan)
        : sink_(sink), chunkBytes_(std::max<std::size_t>(chunkBytes, 1)),
          frameBytes_(kFrameHeaderBytes + std::size_t{payloadLength}), handles_(plan.takeHandles()),
          forms_(plan.takeForms()) {
        // A frame smaller than a chunk reserves just its own size.
        buffer_.reserve(std::min(chunkBytes_, frameBytes_));
        u32(payloadLength);
    }

    // Copies the bytes as they lie in memory, so numbers travel in the machine's own byte order,
    // and Reader::scalar takes them back the same way. Both ends must therefore agree on it.
    template <typename T> void scalar(T value) {
        char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        put(bytes, sizeof(T));
    }
    void u8(std::uint8_t value) { scalar(value); }
    void u32(std::uint32_t value) { scalar(value); }
    void string(std::string_view text) {
        u32(static_cast<std::uint32_t>(text.size()));
        put(text.data(), text.size());
    }

    void variant(const Variant& value) {
        // An array's type byte names the form it travels in.
        if (value.type() != VariantType::Array)
            u8(static_cast<std::uint8_t>(value.type()));
        switch (value.type()) {
        case VariantType::Empty:
            return;
        case VariantType::Int16:
            return scalar(*value.get<std::int16_t>());
        case VariantType::Int32:
            return scalar(*value.get<std::int32_t>());
        case VariantType::Double:
            return scalar(*value.get<double>());
        case VariantType::Currency:
            return scalar(value.get<Currency>()->scaled);
        case VariantType::Date:
            return scalar(value.get<Date>()->serial);
        case VariantType::Boolean:
            // Normalised to 1 or 0, because the Reader refuses any other byte.
            return u8(*value.get<bool>() ? 1 : 0);
        case VariantType::String:
            return string(*value.get<std::string>());
        case VariantType::Error:
            return u32(value.get<ErrorValue>()->code);
        case VariantType::Object:
            // Takes the handle that the Planner stored at this position; at throws should the
            // passes ever drift apart.
            return u32(handles_.at(nextHandle_++));
        case VariantType::Array:
            return array(**value.get<std::shared_ptr<VariantArray>>());
        }
    }

    void array(const VariantArray& block) {
        // Fetched before anything is written, since the form decides the type byte as well as the
        // layout after the dimensions.
        const BlockForm form = forms_.at(nextForm_++);
        const bool sparse = form == BlockForm::Sparse;
        if (form == BlockForm::Pieces)
            u8(kPieceBlockType);
        else if (form == BlockForm::Texts)
            u8(kTextBlockType);
        else if (form == BlockForm::ValuedTexts)
            u8(kValuedTextBlockType);
        else
            u8(sparse ? kSparseBlockType : static_cast<std::uint8_t>(VariantType::Array));
        u32(block.rows());
        u32(block.columns());
        if (form == BlockForm::Pieces)
            return PieceBlock::spell(*asPieceRows(*block.texts()), [this](std::string_view bytes) {
                put(bytes.data(), bytes.size());
            });
        if (form == BlockForm::ValuedTexts)
            return valuedTextBlock(*block.texts());
        if (form == BlockForm::Texts) {
            // A block that has texts of its own passes them on directly; one made of string
            // variants is wrapped to look like texts.
            if (const TextCells* texts = block.texts())
                return textBlock(*texts);
            return textBlock(ElementTexts(block));
        }
        forEachRunOrValue(
            block,
            [&](std::uint64_t count) {
                // Splits a run that is too long for one u32: 0x100000001 Empty elements become
                // entries of 0xFFFFFFFF and 2. This loop leaves count at 0 in the sparse form, so
                // the next one does work only for the generic form.
                for (; count > 0 && sparse; count -= std::min(count, kMaxSparseRun)) {
                    u8(kEmptyType);
                    u32(static_cast<std::uint32_t>(std::min(count, kMaxSparseRun)));
                }
                for (; count > 0; --count)
                    u8(kEmptyType);
            },
            [&](const Variant& element) { variant(element); });
    }

    void textBlock(const TextCells& texts) {
        // Texts that arrived over the wire are forwarded as their original bytes, without being
        // taken apart.
        if (const TextBlock* compact = asTextBlock(texts)) {
            const std::string_view entries = compact->entries();
            return put(entries.data(), entries.size());
        }
        TextBlock::forEachEntry(texts, [this](std::uint32_t header, std::string_view text) {
            u32(header);
            put(text.data(), text.size());
        });
    }

    // The texts, then how many values there are, then each value with its place.
    void valuedTextBlock(const TextCells& texts) {
        textBlock(texts);
        u32(static_cast<std::uint32_t>(valueCount(texts)));
        // Place, kind and number make up the 17 bytes of kValueEntryBytes and must keep the order
        // in which Reader::valuedTextBlock reads them. Returning true keeps the walk going to the
        // last value.
        forEachValue(texts, [this](std::uint64_t place, const TextCells::Value& value) {
            scalar(place);
            u8(static_cast<std::uint8_t>(value.kind));
            scalar(value.number);
            return true;
        });
    }

    // Sends the rest. The header promised the peer a length; a frame that came out otherwise
    // would leave it reading the next call from the middle of this one.
    void finish() {
        // Flushed first, because sent_ counts only what has reached the sink. Unused handles or
        // forms are treated as a mismatch too, even when the byte count agrees.
        flush();
        if (sent_ != frameBytes_ || nextHandle_ != handles_.size() || nextForm_ != forms_.size())
            throw std::logic_error("wire frame differs from its announced length");
    }

private:
    // Cuts the stream into pieces of exactly chunkBytes_, except for the last. With chunks of 4, 3
    // bytes waiting and 10 arriving, one byte fills the buffer, which is sent, then two pieces go
    // straight from the data and one byte stays behind.
    void put(const char* data, std::size_t size) {
        while (size > 0) {
            // A full buffer waits until more bytes come, so the end of a frame leaves only through
            // finish.
            if (buffer_.size() == chunkBytes_)
                flush();
            // Whole pieces of a long stretch, such as a block of texts as it travels, go out
            // without passing through the buffer; the pieces stay the same.
            if (buffer_.empty() && size >= chunkBytes_) {
                sent_ += chunkBytes_;
                sink_(std::string_view(data, chunkBytes_));
                data += chunkBytes_;
                size -= chunkBytes_;
                continue;
            }
            const std::size_t take = std::min(size, chunkBytes_ - buffer_.size());
            buffer_.append(data, take);
            data += take;
            size -= take;
        }
    }
    void flush() {
        // Keeps the sink from being called with an empty piece.
        if (buffer_.empty())
            return;
        sent_ += buffer_.size();
        sink_(buffer_);
        buffer_.clear();
    }

    // Held by reference, so the sink must live until finish has returned.
    const ByteSink& sink_;
    std::size_t chunkBytes_;
    std::size_t frameBytes_;
    std::vector<std::uint32_t> handles_;
    std::size_t nextHandle_ = 0;
    std::vector<BlockForm> forms_;
    std::size_t nextForm_ = 0;
    std::string buffer_;
    // Bytes handed to the sink so far, header included; those still in buffer_ are not counted.
    std::size_t sent_ = 0;
};

ByteSink appendTo(std::string& out) {
    // The sink refers to the string, which must outlive it.
    return [&out](std::string_view bytes) { out.append(bytes); };
}

// Pieces for a frame that goes into a string: the string grows by doubling, so the piece size
// only decides how often the sink is called.
constexpr std::size_t kAppendChunkBytes = std::size_t{64} << 10;

// Reads a payload from front to back with pos_ as its cursor. A read tests the bytes left before
// it advances, and malformed input ends in a WireFormatError. A Reader that was given only a view
// makes its own copy of the payload once a block needs to keep the bytes.
class Reader {
public:
    Reader(std::string_view payload, const ObjectOf& objectOf)
        : data_(payload), objectOf_(objectOf) {}
    // Blocks of texts keep the payload's bytes instead of copying them.
    Reader(std::shared_ptr<const std::string> payload, const ObjectOf& objectOf)
        : data_(*payload), objectOf_(objectOf), owner_(std::move(payload)) {}

    template <typename T> T scalar() {
        need(sizeof(T));
        T value;
        // Fields are packed without padding, so a value may lie unaligned and has to be copied
        // out.
        std::memcpy(&value, data_.data() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return value;
    }
    std::uint8_t u8() { return scalar<std::uint8_t>(); }
    std::uint32_t u32() { return scalar<std::uint32_t>(); }
    std::string string() {
        const std::uint32_t length = u32();
        // Tested before the string is built, so a false length cannot cause a large allocation.
        need(length);
        std::string text(data_.substr(pos_, length));
        pos_ += length;
        return text;
    }
    // A count of items that each take at least itemBytes: more than the rest can hold is a lie.
    std::uint32_t count(std::size_t itemBytes) {
        const std::uint32_t n = u32();
        // Dividing avoids a product that could overflow: with 10 bytes left and items of 4, a
        // count of 3 is refused. Callers rely on this bound when they reserve memory.
        if (n > remaining() / itemBytes)
            throw WireFormatError("count exceeds the received bytes");
        return n;
    }

    Variant variant(bool insideArray = false) { return variantOfType(u8(), insideArray); }

    void expectEnd() const {
        // Bytes left over mean that the two ends disagree about the layout.
        if (pos_ != data_.size())
            throw WireFormatError("trailing bytes");
    }

private:
    // Takes the type byte as a parameter because sparseBlock has to read it first to tell a run
    // from a value.
    Variant variantOfType(std::uint8_t type, bool insideArray) {
        // The compact forms lie outside VariantType, so they are sorted out before the cast below.
        if (type == kTextBlockType || type == kSparseBlockType || type == kPieceBlockType ||
            type == kValuedTextBlockType) {
            if (insideArray)
                throw WireFormatError("array inside an array");
            if (type == kPieceBlockType)
                return pieceBlock();
            if (type == kValuedTextBlockType)
                return valuedTextBlock();
            return type == kTextBlockType ? textBlock() : sparseBlock();
        }
        switch (static_cast<VariantType>(type)) {
        case VariantType::Empty:
            return {};
        case VariantType::Int16:
            return scalar<std::int16_t>();
        case VariantType::Int32:
            return scalar<std::int32_t>();
        case VariantType::Double:
            return scalar<double>();
        case VariantType::Currency:
            return Currency{scalar<std::int64_t>()};
        case VariantType::Date:
            return Date{scalar<double>()};
        case VariantType::Boolean: {
            const std::uint8_t flag = u8();
            if (flag > 1)
                throw WireFormatError("bad boolean");
            return flag == 1;
        }
        case VariantType::String:
            return string();
        case VariantType::Error:
            return ErrorValue{u32()};
        case VariantType::Object: {
            const std::uint32_t handle = u32();
            // A null handle yields a variant of type Object that holds a null pointer, not an
            // Empty one, and objectOf_ is not asked.
            if (handle == kNullHandle)
                return std::shared_ptr<DispatchObject>();
            return objectOf_(handle);
        }
        case VariantType::Array:
            if (insideArray)
                throw WireFormatError("array inside an array");
            return array();
        }
        throw WireFormatError("unknown variant type");
    }

    Variant array() {
        const std::uint32_t rows = u32();
        const std::uint32_t columns = u32();
        // Every element takes at least its type byte.
        if (rows != 0 && columns > remaining() / rows)
            throw WireFormatError("array larger than the received bytes");
        // With 0 rows the test above is skipped, as it would divide by zero, and the block has no
        // elements to read.
        auto block = std::make_shared<VariantArray>(rows, columns);
        for (Variant& element : block->values())
            element = variant(true);
        // Works out the form again from the elements read. A number beside a run of 6 Empty
        // elements should have come as a sparse block, so it is refused here, and so is a block
        // without elements, whose form is texts.
        if (formOf(*block) != BlockForm::Generic)
            throw WireFormatError("block of variants not in its one form");
        return block;
    }

    // Entries in row order, each an Empty type byte with a u32 count of Empty elements or any
    // other element in the generic form; memory grows with the entries, never with the count.
    Variant sparseBlock() {
        const std::uint32_t rows = u32();
        const std::uint32_t columns = u32();
        auto block = std::make_shared<SparseBlock>(rows, columns);
        BlockShape shape;
        std::uint64_t place = 0;
        // The length of the run just read, 0 at the start and after a value. Only a run of
        // kMaxSparseRun may have another directly behind it, because the Writer splits longer
        // stretches at that length.
        std::uint32_t previousRun = 0;
        // Fifteen elements sent as a run of 12, an Int16 and a run of 2 move place to 12, 13 and
        // 15. Each pass advances place by at least one, because a run of 0 is refused.
        while (place < block->elementCount()) {
            const std::uint8_t type = u8();
            if (type != kEmptyType) {
                Variant element = variantOfType(type, true);
                shape.value(element);
                // Places are appended in ascending order, which forEachRunOrValue needs when the
                // block is sent on.
                block->append(place++, std::move(element));
                previousRun = 0;
                continue;
            }
            const std::uint32_t count = u32();
            // The subtraction cannot wrap, since the loop runs only while place is below the
            // element count.
            if (count == 0 || count > block->elementCount() - place)
                throw WireFormatError("bad run of Empty elements");
            // Two runs side by side are one run spelled twice.
            if (previousRun != 0 && previousRun != kMaxSparseRun)
                throw WireFormatError("run of Empty elements not as long as it can be");
            shape.run(count);
            place += count;
            previousRun = count;
        }
        // Applies the Writer's rule to the runs and values actually read, so runs that save no
        // bytes are refused.
        if (shape.form() != BlockForm::Sparse)
            throw WireFormatError("sparse block not in its one form");
        return std::make_shared<VariantArray>(std::shared_ptr<const SparseBlock>(std::move(block)));
    }

    Variant textBlock() { return keptBlock<TextBlock>(); }

    // A block of texts followed by the values beside some of them; at least one, or it would be a
    // plain block of texts spelled otherwise.
    Variant valuedTextBlock() {
        // Called for its effects: it moves pos_ past the texts and leaves the block in keptTexts_,
        // from where the next line takes it. The cast holds because keptBlock has just stored a
        // TextBlock there.
        textBlock();
        const auto texts = std::static_pointer_cast<const TextBlock>(keptTexts_);
        // The local name hides the member function, hence the explicit this.
        const std::uint32_t count = this->count(kValueEntryBytes);
        if (count == 0)
            throw WireFormatError("block of texts without values not in its one form");
        std::vector<ValuedTexts::Entry> entries;
        entries.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const auto place = scalar<std::uint64_t>();
            const auto kind = static_cast<TextCells::Value::Kind>(u8());
            // Place and kind are read into locals first, so the number is the last of the three to
            // be taken from the payload.
            entries.push_back({place, {kind, scalar<double>()}});
        }
        // What ValuedTexts rejects as an invalid argument came from the peer, so it is reported as
        // a format error.
        try {
            return std::make_shared<VariantArray>(
                std::make_shared<const ValuedTexts>(texts, std::move(entries)));
        } catch (const std::invalid_argument& malformed) {
            throw WireFormatError(malformed.what());
        }
    }
    Variant pieceBlock() { return keptBlock<PieceBlock>(); }

    // A block that keeps the payload's bytes it spans.
    template <typename Block> Variant keptBlock() {
        const std::uint32_t rows = u32();
        const std::uint32_t columns = u32();
        // Copies the whole payload rather than the rest, so pos_ keeps its meaning. Later blocks
        // of this payload find owner_ set and share the same copy.
        if (!owner_) {
            owner_ = std::make_shared<const std::string>(data_);
            data_ = *owner_;
        }
        try {
            auto block = std::make_shared<const Block>(owner_, pos_, rows, columns);
            // The block works out where its entries end, and reading goes on from there.
            pos_ = block->entriesEnd();
            keptTexts_ = block;
            return std::make_shared<VariantArray>(std::move(block));
        } catch (const std::invalid_argument& malformed) {
            throw WireFormatError(malformed.what());
        }
    }

    std::size_t remaining() const { return data_.size() - pos_; }
    // Compares with what is left instead of adding to pos_, so a huge length cannot wrap around.
    void need(std::size_t bytes) const {
        if (bytes > remaining())
            throw WireFormatError("payload ends early");
    }

    // Views the payload; once owner_ is set, it views the string that owner_ holds.
    std::string_view data_;
    const ObjectOf& objectOf_;
    std::shared_ptr<const std::string> owner_;
    std::size_t pos_ = 0;
    // The block keptBlock made last.
    std::shared_ptr<const TextCells> keptTexts_;
};

// Reads the fields in the order in which streamRequestFrame writes them; the two have to be
// changed together.
Request decodeRequestWith(Reader& reader) {
    Request request;
    const std::uint32_t released = reader.count(4);
    request.releasedHandles.reserve(released);
    for (std::uint32_t i = 0; i < released; ++i)
        request.releasedHandles.push_back(reader.u32());
    request.target = reader.u32();
    request.member = reader.string();
    const std::uint8_t kind = reader.u8();
    // Tested before the cast, so that request.kind cannot take a value beyond Method.
    if (kind > static_cast<std::uint8_t>(InvokeKind::Method))
        throw WireFormatError("unknown call kind");
    request.kind = static_cast<InvokeKind>(kind);
    // An argument takes at least its type byte, which limits the count and thus the reserve.
    const std::uint32_t argc = reader.count(1);
    request.args.reserve(argc);
    for (std::uint32_t i = 0; i < argc; ++i)
        request.args.push_back(reader.variant());
    reader.expectEnd();
    return request;
}

Reply decodeReplyWith(Reader& reader) {
    Reply reply;
    const std::uint8_t status = reader.u8();
    // A progress payload carries status 2 and is refused here, so a receiver that expects progress
    // has to try decodeProgress first.
    if (status > 1)
        throw WireFormatError("unknown reply status");
    reply.failed = status == 1;
    if (reply.failed) {
        reply.errorCode = reader.u32();
        reply.errorDescription = reader.string();
    } else {
        reply.value = reader.variant();
    }
    reader.expectEnd();
    return reply;
}

} // namespace

void streamRequestFrame(const ByteSink& sink, std::size_t chunkBytes,
                        std::span<const std::uint32_t> releasedHandles, std::uint32_t target,
                        std::string_view member, InvokeKind kind, std::span<const Variant> args,
                        const HandleOf& handleOf) {
    // For no released handles, the member "Save" and one Int32 argument, the plan adds 8, 8, 5 and
    // 5 bytes, so the header announces 26.
    Planner plan(handleOf);
    plan.bytes(4 + 4 * releasedHandles.size() + 4);
    plan.string(member);
    plan.bytes(1 + 4);
    for (const Variant& arg : args)
        plan.variant(arg);
    // Last point at which the frame can be refused for its size. It has to come before the Writer,
    // whose constructor already puts the header into the buffer.
    const std::uint32_t length = plan.payloadLength();

    Writer writer(sink, chunkBytes, length, plan);
    writer.u32(static_cast<std::uint32_t>(releasedHandles.size()));
    for (std::uint32_t handle : releasedHandles)
        writer.u32(handle);
    writer.u32(target);
    writer.string(member);
    writer.u8(static_cast<std::uint8_t>(kind));
    writer.u32(static_cast<std::uint32_t>(args.size()));
    for (const Variant& arg : args)
        writer.variant(arg);
    writer.finish();
}

void streamReplyFrame(const ByteSink& sink, std::size_t chunkBytes, const Reply& reply,
                      const HandleOf& handleOf) {
    // A reply is a status byte followed by either the error code and description or one variant,
    // so an Empty result has a payload of 2 bytes.
    Planner plan(handleOf);
    plan.bytes(1);
    if (reply.failed) {
        plan.bytes(4);
        plan.string(reply.errorDescription);
    } else {
        plan.variant(reply.value);
    }
    const std::uint32_t length = plan.payloadLength();

    Writer writer(sink, chunkBytes, length, plan);
    writer.u8(reply.failed ? 1 : 0);
    if (reply.failed) {
        writer.u32(reply.errorCode);
        writer.string(reply.errorDescription);
    } else {
        writer.variant(reply.value);
    }
    writer.finish();
}

void appendRequestFrame(std::string& out, const Request& request, const HandleOf& handleOf) {
    appendRequestFrame(out, request.releasedHandles, request.target, request.member, request.kind,
                       request.args, handleOf);
}

void appendRequestFrame(std::string& out, std::span<const std::uint32_t> releasedHandles,
                        std::uint32_t target, std::string_view member, InvokeKind kind,
                        std::span<const Variant> args, const HandleOf& handleOf) {
    // The temporary sink lives until this call returns, which is as long as the Writer refers to
    // it. If the Planner refuses a value, nothing has been appended to out yet.
    streamRequestFrame(appendTo(out), kAppendChunkBytes, releasedHandles, target, member, kind,
                       args, handleOf);
}

void appendReplyFrame(std::string& out, const Reply& reply, const HandleOf& handleOf) {
    streamReplyFrame(appendTo(out), kAppendChunkBytes, reply, handleOf);
}

namespace {

// Shares the position of a reply's status byte, where 0 and 1 are taken by success and failure.
constexpr std::uint8_t kProgressStatus = 2;
// The status byte and two fields of 4 bytes.
constexpr std::uint32_t kProgressPayloadBytes = 9;

} // namespace

void appendProgressFrame(std::string& out, const CallProgress& progress) {
    // Built by hand because its size is fixed: the length lies at 0, the status at 4, done at 5
    // and total at 9.
    char frame[kFrameHeaderBytes + kProgressPayloadBytes];
    std::memcpy(frame, &kProgressPayloadBytes, 4);
    frame[4] = static_cast<char>(kProgressStatus);
    std::memcpy(frame + 5, &progress.done, 4);
    std::memcpy(frame + 9, &progress.total, 4);
    out.append(frame, sizeof frame);
}

std::optional<CallProgress> decodeProgress(std::string_view payload) {
    // Nothing means that the payload is some other message, an empty one included, and should be
    // decoded as such. A payload that does carry the progress status but has the wrong size is an
    // error.
    if (payload.empty() || static_cast<std::uint8_t>(payload[0]) != kProgressStatus)
        return std::nullopt;
    if (payload.size() != kProgressPayloadBytes)
        throw WireFormatError("malformed progress");
    CallProgress progress;
    // The offsets are 4 lower than in appendProgressFrame, because the payload comes without its
    // header.
    std::memcpy(&progress.done, payload.data() + 1, 4);
    std::memcpy(&progress.total, payload.data() + 5, 4);
    return progress;
}

std::uint32_t frameLength(std::string_view header) {
    if (header.size() != kFrameHeaderBytes)
        throw WireFormatError("short frame header");
    std::uint32_t length;
    std::memcpy(&length, header.data(), sizeof length);
    // Lets the receiver refuse an announced length before it sets memory aside for the payload.
    if (length > kMaxFrameBytes)
        throw WireFormatError("frame too large");
    return length;
}

Request decodeRequest(std::string_view payload, const ObjectOf& objectOf) {
    // The payload is copied only if it contains a block that keeps its bytes, so the caller's
    // buffer need not outlive the request.
    Reader reader(payload, objectOf);
    return decodeRequestWith(reader);
}

Request decodeRequest(std::string&& payload, const ObjectOf& objectOf) {
    // Takes over the string, so that blocks of texts share it without a copy and keep it alive for
    // as long as they exist.
    Reader reader(std::make_shared<const std::string>(std::move(payload)), objectOf);
    return decodeRequestWith(reader);
}

Reply decodeReply(std::string_view payload, const ObjectOf& objectOf) {
    Reader reader(payload, objectOf);
    return decodeReplyWith(reader);
}

Reply decodeReply(std::string&& payload, const ObjectOf& objectOf) {
    // Same ownership as for a request: a kept block in the reply's value holds on to the whole
    // payload, not just to its own part.
    Reader reader(std::make_shared<const std::string>(std::move(payload)), objectOf);
    return decodeReplyWith(reader);
}

} // namespace pairsheet::automation::wire
