// The first byte chooses what the rest is read as: even a request payload, odd a reply payload.
// Whatever decodes must encode back to the very same bytes: the format has one spelling for
// every value, so any difference is a decoder that accepted more than it understood. Streamed
// in small pieces, the frame must come out the same again.
#include "WireCodec.h"

#include <cstdint>
#include <cstdlib>
#include <string>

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
