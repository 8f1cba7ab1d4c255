#pragma once

#include "automation/CallProgress.h"
#include "automation/Dispatch.h"
#include "automation/Variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The byte format of calls between a program and a server process. A frame is a 4-byte length
// (native byte order: both ends run on the same machine) followed by that many payload bytes.
//   request payload: u32 released-handle count, the handles (u32 each), u32 target handle,
//                    string member, u8 kind, u32 argument count, the arguments (variants)
//   reply payload:   u8 0 then the result variant, or u8 1 then u32 code and string description
//   progress payload: u8 2, u32 rows done, u32 rows in all (0: not known); a server may send any
//                    number of them while it works on a call, before the reply
//   string:  u32 byte count, then the UTF-8 bytes
//   variant: u8 type (VariantType's order), then Int16 2 bytes, Int32 4, Double/Currency/Date 8,
//            Boolean 1 (0 or 1), String a string, Error u32, Object a u32 handle,
//            Array u32 rows, u32 columns, then rows x columns variants row by row (no arrays);
//            type 11 is an array whose elements are all texts or empty, in the compact form of
//            TextBlock: u32 rows, u32 columns, then its entries; type 12 is a sparse array:
//            u32 rows, u32 columns, then entries in row order, each a run of Empty elements
//            (type 0 and a u32 count of 1 or more, as long as it can be) or another element
//            as a variant. Each array has one form: 11 when every element is a text or empty,
//            else 12 when its runs take fewer bytes than a type byte per Empty element, else 10;
//            type 13 is a block whose rows repeat shared pieces (PieceRows), sent in that form
//            whenever it is held so: u32 rows, u32 columns, then the form of PieceBlock;
//            type 14 is a block of texts some of whose elements stand for values (ValuedTexts),
//            sent so when at least one does: u32 rows, u32 columns, the entries of type 11, then
//            u32 value count (1 or more) and per value u64 place in row order from 0 (rising),
//            u8 kind (TextCells::Value::Kind) and the number as 8 bytes
// Objects travel as handles into a table kept by the server; the decoder never trusts a length
// or count beyond the bytes actually received.
namespace pairsheet::automation::wire {

inline constexpr std::uint32_t kMaxFrameBytes = 0x7FFFFFFF;
inline constexpr std::uint32_t kRootHandle = 0;
inline constexpr std::uint32_t kNullHandle = 0xFFFFFFFF;
inline constexpr std::size_t kFrameHeaderBytes = 4;

// A payload that does not follow the format. Only ever seen with a broken or hostile peer.
class WireFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Request {
    std::vector<std::uint32_t> releasedHandles; // proxies the program dropped since the last call
    std::uint32_t target = kRootHandle;
    std::string member;
    InvokeKind kind = InvokeKind::Method;
    std::vector<Variant> args;
};

struct Reply {
    bool failed = false;
    Variant value;                // when not failed
    std::uint32_t errorCode = 0;  // when failed
    std::string errorDescription; // when failed
};

// Turns an object into the handle the peer knows it by; throws AutomationError for objects
// that cannot travel.
using HandleOf = std::function<std::uint32_t(const std::shared_ptr<DispatchObject>&)>;
// Turns a received handle into an object; throws WireFormatError for handles it does not know.
using ObjectOf = std::function<std::shared_ptr<DispatchObject>(std::uint32_t)>;

// Receives an encoded frame piece by piece, in order. It may throw to abandon the frame.
using ByteSink = std::function<void(std::string_view)>;

// The pieces a frame is handed to a sink in: large enough to keep system calls few, small
// enough that a frame of hundreds of megabytes never exists in memory as a whole.
inline constexpr std::size_t kStreamChunkBytes = std::size_t{1} << 20;

// Encodes one whole frame into sink in pieces of at most chunkBytes (at least 1), the length
// header first. Throws AutomationError when a value cannot travel (an array inside an array, a
// foreign object) or the frame would exceed kMaxFrameBytes, always before the first byte
// reaches the sink; handleOf is called once per object.
void streamRequestFrame(const ByteSink& sink, std::size_t chunkBytes,
                        std::span<const std::uint32_t> releasedHandles, std::uint32_t target,
                        std::string_view member, InvokeKind kind, std::span<const Variant> args,
                        const HandleOf& handleOf);
void streamReplyFrame(const ByteSink& sink, std::size_t chunkBytes, const Reply& reply,
                      const HandleOf& handleOf);

// Appends one whole frame to out, with the same bytes and errors as the streaming encoders.
void appendRequestFrame(std::string& out, const Request& request, const HandleOf& handleOf);
// The same without copying the arguments into a Request first.
void appendRequestFrame(std::string& out, std::span<const std::uint32_t> releasedHandles,
                        std::uint32_t target, std::string_view member, InvokeKind kind,
                        std::span<const Variant> args, const HandleOf& handleOf);
void appendReplyFrame(std::string& out, const Reply& reply, const HandleOf& handleOf);

// Appends one whole progress frame to out.
void appendProgressFrame(std::string& out, const CallProgress& progress);
// The progress a payload reports, or nothing when it is a reply. Throws WireFormatError for a
// malformed progress payload.
std::optional<CallProgress> decodeProgress(std::string_view payload);

// The payload length announced by a frame header. Throws WireFormatError above kMaxFrameBytes.
std::uint32_t frameLength(std::string_view header);

// Decode one payload (without its header). Throw WireFormatError on anything malformed,
// including trailing bytes. Given the payload to keep, its blocks of texts hold on to its bytes
// instead of copying them: a block of millions of texts exists once, not as frame and copy.
Request decodeRequest(std::string_view payload, const ObjectOf& objectOf);
Request decodeRequest(std::string&& payload, const ObjectOf& objectOf);
Reply decodeReply(std::string_view payload, const ObjectOf& objectOf);
Reply decodeReply(std::string&& payload, const ObjectOf& objectOf);

} // namespace pairsheet::automation::wire
