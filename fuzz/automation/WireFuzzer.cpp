// The first byte chooses what the rest is read as: even a request payload, odd a reply payload.
// Whatever decodes must encode back to the very same bytes: the format has one spelling for
// every value, so any difference is a decoder that accepted more than it understood. Streamed
// in small pieces, the frame must come out the same again. A block of texts must also come out
// the same when spelled element by element, and read the same backwards as forwards, element by
// element and row by row (a block of pieces spelled piece by piece); a sparse block the same when
// its elements are all held as variants, and read backwards alike.
#include "automation/PieceBlock.h"
#include "automation/SparseBlock.h"
#include "automation/WireCodec.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace pairsheet::automation;
using namespace pairsheet::automation::wire;

namespace {

class HandleObject : public DispatchObject {
public:
    explicit HandleObject(std::uint32_t handle) : handle(handle) {}
    Variant invoke(std::string_view, InvokeKind, std::span<const Variant>) override { return {}; }
    std::uint32_t handle;
};

std::shared_ptr<DispatchObject> objectOf(std::uint32_t handle) {
    // Like a real peer's table: a few handles are known, the rest are refused.
    if (handle >= 64)
        throw WireFormatError("unknown handle");
    return std::make_shared<HandleObject>(handle);
}

std::uint32_t handleOf(const std::shared_ptr<DispatchObject>& object) {
    return static_cast<const HandleObject&>(*object).handle;
}

// A block of texts read element by element, so it is encoded entry by entry instead of
// from the entries it arrived with.
class ElementByElement : public TextCells {
public:
    explicit ElementByElement(const TextCells& cells) : cells_(cells) {}
    std::uint32_t rows() const override { return cells_.rows(); }
    std::uint32_t columns() const override { return cells_.columns(); }
    std::optional<std::string_view> text(std::uint32_t row, std::uint32_t column) const override {
        return cells_.text(row, column);
    }

private:
    const TextCells& cells_;
};

// A block of pieces read piece by piece, so it is spelled from its pieces instead of from the
// bytes it arrived with.
class PieceByPiece : public PieceRows {
public:
    explicit PieceByPiece(const PieceRows& cells) : cells_(cells) {}
    std::uint32_t rows() const override { return cells_.rows(); }
    std::uint32_t columns() const override { return cells_.columns(); }
    std::uint32_t pieceCount() const override { return cells_.pieceCount(); }
    std::uint32_t pieceWidth(std::uint32_t piece) const override {
        return cells_.pieceWidth(piece);
    }
    std::string_view pieceText(std::uint32_t piece, std::uint32_t column) const override {
        return cells_.pieceText(piece, column);
    }
    RowPieces rowPieces(std::uint32_t row) const override { return cells_.rowPieces(row); }

private:
    const PieceRows& cells_;
};

std::shared_ptr<const TextCells> spelledAgain(const TextCells& cells) {
    if (const auto* pieces = dynamic_cast<const PieceRows*>(&cells))
        return std::make_shared<PieceByPiece>(*pieces);
    return std::make_shared<ElementByElement>(cells);
}

// Blocks of a few elements only: a run of a billion empty cells takes four bytes.
constexpr std::uint64_t kMaxCheckedElements = 1 << 10;

void checkBlockOfTexts(const Variant& value, std::string_view encoded) {
    const auto* array = value.get<std::shared_ptr<VariantArray>>();
    if (array == nullptr || (*array)->texts() == nullptr)
        return;
    const TextCells& cells = *(*array)->texts();
    const std::uint64_t elements = std::uint64_t{cells.rows()} * cells.columns();
    if (elements == 0 || elements > kMaxCheckedElements)
        return;
    std::string spelled;
    appendReplyFrame(spelled,
                     Reply{false, std::make_shared<VariantArray>(spelledAgain(cells)), 0, {}},
                     handleOf);
    if (spelled != encoded)
        std::abort();

    std::vector<std::optional<std::string_view>> forwards;
    for (std::uint32_t r = 1; r <= cells.rows(); ++r)
        for (std::uint32_t c = 1; c <= cells.columns(); ++c)
            forwards.push_back(cells.text(r, c));
    auto expected = forwards.rbegin();
    for (std::uint32_t r = cells.rows(); r >= 1; --r)
        for (std::uint32_t c = cells.columns(); c >= 1; --c)
            if (cells.text(r, c) != *expected++)
                std::abort();
    std::vector<std::optional<std::string_view>> row(cells.columns());
    for (std::uint32_t r = cells.rows(); r >= 1; --r) {
        cells.rowTexts(r, row);
        if (!std::equal(row.begin(), row.end(),
                        forwards.begin() + std::ptrdiff_t{r - 1} * cells.columns()))
            std::abort();
    }
}

void checkSparseBlock(const Variant& value, std::string_view encoded) {
    const auto* array = value.get<std::shared_ptr<VariantArray>>();
    if (array == nullptr || (*array)->sparse() == nullptr)
        return;
    const VariantArray& sparse = **array;
    const std::uint64_t elements = std::uint64_t{sparse.rows()} * sparse.columns();
    if (elements > kMaxCheckedElements)
        return;
    auto held = std::make_shared<VariantArray>(sparse.rows(), sparse.columns());
    for (std::uint32_t r = sparse.rows(); r >= 1; --r)
        for (std::uint32_t c = sparse.columns(); c >= 1; --c)
            held->at(r, c) = sparse.element(r, c);
    std::string spelled;
    appendReplyFrame(spelled, Reply{false, held, 0, {}}, handleOf);
    if (spelled != encoded)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const bool asReply = (data[0] & 1) != 0;
    const std::string_view payload(reinterpret_cast<const char*>(data + 1), size - 1);
    if (payload.size() >= kFrameHeaderBytes) {
        try {
            frameLength(payload.substr(0, kFrameHeaderBytes));
        } catch (const WireFormatError&) {
        }
    }

    std::string encoded;
    std::string streamed;
    // The rest of the first byte picks the piece size, so that pieces end anywhere in a value.
    const std::size_t chunkBytes = 1 + (data[0] >> 1);
    const ByteSink sink = [&](std::string_view piece) {
        if (piece.empty() || piece.size() > chunkBytes)
            std::abort();
        streamed.append(piece);
    };
    try {
        if (asReply) {
            const Reply reply = decodeReply(payload, objectOf);
            appendReplyFrame(encoded, reply, handleOf);
            streamReplyFrame(sink, chunkBytes, reply, handleOf);
            checkBlockOfTexts(reply.value, encoded);
            checkSparseBlock(reply.value, encoded);
        } else {
            const Request request = decodeRequest(payload, objectOf);
            appendRequestFrame(encoded, request, handleOf);
            streamRequestFrame(sink, chunkBytes, request.releasedHandles, request.target,
                               request.member, request.kind, request.args, handleOf);
        }
    } catch (const WireFormatError&) {
        return 0;
    }
    if (encoded.substr(kFrameHeaderBytes) != payload || streamed != encoded)
        std::abort();
    return 0;
}
