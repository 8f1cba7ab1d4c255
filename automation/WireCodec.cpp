#include "WireCodec.h"

#include <cstring>

namespace pairsheet::automation::wire {

namespace {

// The exact encoded size, so a frame is allocated once: growing a buffer of hundreds of
// megabytes step by step costs more than the walk over the values.
std::size_t encodedSize(const Variant& value) {
    switch (value.type()) {
    case VariantType::Empty:
        return 1;
    case VariantType::Int16:
        return 1 + 2;
    case VariantType::Int32:
    case VariantType::Error:
    case VariantType::Object:
        return 1 + 4;
    case VariantType::Double:
    case VariantType::Currency:
    case VariantType::Date:
        return 1 + 8;
    case VariantType::Boolean:
        return 1 + 1;
    case VariantType::String:
        return 1 + 4 + value.get<std::string>()->size();
    case VariantType::Array:
        break;
    }
    std::size_t size = 1 + 4 + 4;
    if (const auto& block = *value.get<std::shared_ptr<VariantArray>>())
        for (const Variant& element : block->values())
            size += encodedSize(element);
    return size;
}

class Writer {
public:
    explicit Writer(std::string& out, const HandleOf& handleOf)
        : out_(out), handleOf_(handleOf), start_(out.size()) {
        out_.append(kFrameHeaderBytes, '\0');
    }

    template <typename T> void scalar(T value) {
        char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        out_.append(bytes, sizeof(T));
    }
    void u8(std::uint8_t value) { out_.push_back(static_cast<char>(value)); }
    void u32(std::uint32_t value) { scalar(value); }
    void string(std::string_view text) {
        if (text.size() > kMaxFrameBytes)
            throwTooLarge();
        u32(static_cast<std::uint32_t>(text.size()));
        out_.append(text);
    }

    void variant(const Variant& value, bool insideArray = false) {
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
            return u8(*value.get<bool>() ? 1 : 0);
        case VariantType::String:
            return string(*value.get<std::string>());
        case VariantType::Error:
            return u32(value.get<ErrorValue>()->code);
        case VariantType::Object: {
            const auto& object = *value.get<std::shared_ptr<DispatchObject>>();
            return u32(object ? handleOf_(object) : kNullHandle);
        }
        case VariantType::Array:
            return array(*value.get<std::shared_ptr<VariantArray>>(), insideArray);
        }
    }

    // Patches the header; the frame is complete after this.
    void finish() {
        const std::size_t payload = out_.size() - start_ - kFrameHeaderBytes;
        if (payload > kMaxFrameBytes)
            throwTooLarge();
        const auto length = static_cast<std::uint32_t>(payload);
        std::memcpy(out_.data() + start_, &length, sizeof length);
    }

private:
    void array(const std::shared_ptr<VariantArray>& block, bool insideArray) {
        if (block == nullptr || insideArray)
            throw AutomationError(kTypeMismatch,
                                  "Ein Datenfeld kann keine weiteren Datenfelder enthalten");
        u32(block->rows());
        u32(block->columns());
        for (const Variant& element : block->values())
            variant(element, true);
        // Catch an oversized frame early instead of after building gigabytes more.
        if (out_.size() - start_ > std::size_t{kMaxFrameBytes} + kFrameHeaderBytes)
            throwTooLarge();
    }

    [[noreturn]] static void throwTooLarge() {
        throw AutomationError(kInvalidArgument,
                              "Der Datenblock ist zu groß für die Übertragung zum Tabellenserver");
    }

    std::string& out_;
    const HandleOf& handleOf_;
    std::size_t start_;
};

class Reader {
public:
    Reader(std::string_view payload, const ObjectOf& objectOf)
        : data_(payload), objectOf_(objectOf) {}

    template <typename T> T scalar() {
        need(sizeof(T));
        T value;
        std::memcpy(&value, data_.data() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return value;
    }
    std::uint8_t u8() { return scalar<std::uint8_t>(); }
    std::uint32_t u32() { return scalar<std::uint32_t>(); }
    std::string string() {
        const std::uint32_t length = u32();
        need(length);
        std::string text(data_.substr(pos_, length));
        pos_ += length;
        return text;
    }
    // A count of items that each take at least itemBytes: more than the rest can hold is a lie.
    std::uint32_t count(std::size_t itemBytes) {
        const std::uint32_t n = u32();
        if (n > remaining() / itemBytes)
            throw WireFormatError("count exceeds the received bytes");
        return n;
    }

    Variant variant(bool insideArray = false) {
        const std::uint8_t type = u8();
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

    void expectEnd() const {
        if (pos_ != data_.size())
            throw WireFormatError("trailing bytes");
    }

private:
    Variant array() {
        const std::uint32_t rows = u32();
        const std::uint32_t columns = u32();
        // Every element takes at least its type byte.
        if (rows != 0 && columns > remaining() / rows)
            throw WireFormatError("array larger than the received bytes");
        auto block = std::make_shared<VariantArray>(rows, columns);
        for (Variant& element : block->values())
            element = variant(true);
        return block;
    }

    std::size_t remaining() const { return data_.size() - pos_; }
    void need(std::size_t bytes) const {
        if (bytes > remaining())
            throw WireFormatError("payload ends early");
    }

    std::string_view data_;
    const ObjectOf& objectOf_;
    std::size_t pos_ = 0;
};

} // namespace

void appendRequestFrame(std::string& out, const Request& request, const HandleOf& handleOf) {
    appendRequestFrame(out, request.releasedHandles, request.target, request.member, request.kind,
                       request.args, handleOf);
}

void appendRequestFrame(std::string& out, std::span<const std::uint32_t> releasedHandles,
                        std::uint32_t target, std::string_view member, InvokeKind kind,
                        std::span<const Variant> args, const HandleOf& handleOf) {
    std::size_t size =
        kFrameHeaderBytes + 4 + 4 * releasedHandles.size() + 4 + 4 + member.size() + 1 + 4;
    for (const Variant& arg : args)
        size += encodedSize(arg);
    out.reserve(out.size() + size);
    Writer writer(out, handleOf);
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

void appendReplyFrame(std::string& out, const Reply& reply, const HandleOf& handleOf) {
    out.reserve(out.size() + kFrameHeaderBytes + 1 +
                (reply.failed ? 4 + 4 + reply.errorDescription.size() : encodedSize(reply.value)));
    Writer writer(out, handleOf);
    writer.u8(reply.failed ? 1 : 0);
    if (reply.failed) {
        writer.u32(reply.errorCode);
        writer.string(reply.errorDescription);
    } else {
        writer.variant(reply.value);
    }
    writer.finish();
}

std::uint32_t frameLength(std::string_view header) {
    if (header.size() != kFrameHeaderBytes)
        throw WireFormatError("short frame header");
    std::uint32_t length;
    std::memcpy(&length, header.data(), sizeof length);
    if (length > kMaxFrameBytes)
        throw WireFormatError("frame too large");
    return length;
}

Request decodeRequest(std::string_view payload, const ObjectOf& objectOf) {
    Reader reader(payload, objectOf);
    Request request;
    const std::uint32_t released = reader.count(4);
    request.releasedHandles.reserve(released);
    for (std::uint32_t i = 0; i < released; ++i)
        request.releasedHandles.push_back(reader.u32());
    request.target = reader.u32();
    request.member = reader.string();
    const std::uint8_t kind = reader.u8();
    if (kind > static_cast<std::uint8_t>(InvokeKind::Method))
        throw WireFormatError("unknown call kind");
    request.kind = static_cast<InvokeKind>(kind);
    const std::uint32_t argc = reader.count(1);
    request.args.reserve(argc);
    for (std::uint32_t i = 0; i < argc; ++i)
        request.args.push_back(reader.variant());
    reader.expectEnd();
    return request;
}

Reply decodeReply(std::string_view payload, const ObjectOf& objectOf) {
    Reader reader(payload, objectOf);
    Reply reply;
    const std::uint8_t status = reader.u8();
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

} // namespace pairsheet::automation::wire
