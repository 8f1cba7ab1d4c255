/*
 * Checks the binary format in which requests, replies and progress notices travel between two
 * processes. Values are encoded into length-prefixed frames, whole or in pieces, and decoded
 * again; objects cross as numeric handles through two callbacks. Several tests spell out the
 * expected bytes, because encoding a decoded block must give the same bytes again. The tables of
 * malformed payloads hold the decoder to that single spelling and to the bytes really present.
 */
#include "automation/WireCodec.h"

#include "automation/PieceBlock.h"
#include "automation/SparseBlock.h"
#include "automation/TextBlock.h"
#include "tests/support/GeneratedTexts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

using namespace pairsheet::automation;
using namespace pairsheet::automation::wire;
using pairsheet::test::GeneratedTexts;
using pairsheet::test::listedTexts;

namespace {

// Stands for a server object known to the peer under a handle.
class HandleObject : public DispatchObject {
public:
    explicit HandleObject(std::uint32_t handle) : handle(handle) {}
    // Required by the interface; these tests compare handles and need no result from a call.
    Variant invoke(std::string_view, InvokeKind, std::span<const Variant>) override { return {}; }
    std::uint32_t handle;
};

// The sending side of the object mapping. The cast is unchecked, so the pointer must be non-null
// and must refer to a HandleObject.
std::uint32_t handleOf(const std::shared_ptr<DispatchObject>& object) {
    return static_cast<HandleObject&>(*object).handle;
}

// The receiving side of the mapping. Handles up to 100 are known and 101 is the first to fail.
// Each call makes a new object, so tests compare handles, not pointers.
std::shared_ptr<DispatchObject> objectOf(std::uint32_t handle) {
    if (handle > 100)
        throw WireFormatError("unknown handle");
    return std::make_shared<HandleObject>(handle);
}

// Takes one complete frame, checks that its header gives the number of bytes after the header, and
// returns those bytes. EXPECT is used because ASSERT does not compile in a function that returns a
// value.
std::string payloadOf(const std::string& frame) {
    EXPECT_EQ(frameLength(frame.substr(0, kFrameHeaderBytes)), frame.size() - kFrameHeaderBytes);
    return frame.substr(kFrameHeaderBytes);
}

// Little helpers to write hostile payloads byte by byte.
std::string u32(std::uint32_t value) {
    // The bytes are copied in the order in which the machine holds them, and zero bytes stay part
    // of the string.
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}
// Built with an explicit count, so a zero byte is kept as content instead of ending the text.
std::string u8(std::uint8_t value) {
    return std::string(1, static_cast<char>(value));
}

} // namespace

TEST(WireCodecTest, requestRoundTripKeepsEveryPart) {
    auto block = std::make_shared<VariantArray>(2, 2);
    block->at(1, 1) = "Ärger 😀";
    block->at(2, 2) = Currency{-5};
    // In order: the handles released, the target handle, the member, the kind of call and the
    // arguments. The arguments mix a number, an omitted one, a block and an object.
    const Request sent{{7, 9},
                       3,
                       "SpecialCells",
                       InvokeKind::PropertyPut,
                       {11, Variant::missing(), block,
                        std::shared_ptr<DispatchObject>(std::make_shared<HandleObject>(42))}};
    std::string frame;
    appendRequestFrame(frame, sent, handleOf);
    const Request got = decodeRequest(payloadOf(frame), objectOf);

    EXPECT_EQ(got.releasedHandles, sent.releasedHandles);
    EXPECT_EQ(got.target, 3u);
    EXPECT_EQ(got.member, "SpecialCells");
    EXPECT_EQ(got.kind, InvokeKind::PropertyPut);
    // Fatal on failure, because the lines below index into the arguments.
    ASSERT_EQ(got.args.size(), 4u);
    EXPECT_EQ(got.args[0], Variant(11));
    EXPECT_TRUE(got.args[1].isMissing());
    const auto& array = got.args[2].toArray();
    EXPECT_EQ(array->at(1, 1), Variant("Ärger 😀"));
    EXPECT_EQ(array->at(2, 2), Variant(Currency{-5}));
    // An element that was not set has to arrive as Empty.
    EXPECT_EQ(array->at(1, 2), Variant());
    // The decoded object is a different one; only its handle, 42, makes the trip.
    EXPECT_EQ(handleOf(got.args[3].toObject()), 42u);
}

TEST(WireCodecTest, replyRoundTripKeepsErrorsAndValues) {
    std::string frames;
    appendReplyFrame(frames, Reply{true, {}, 0x800A03EC, "Datei gesperrt"}, handleOf);
    // Encoding appends to the string without clearing it, so the end of the first frame has to be
    // noted here to separate the two.
    const std::size_t firstEnd = frames.size();
    appendReplyFrame(frames, Reply{false, Variant(Date{1.25}), 0, {}}, handleOf);

    const Reply failed = decodeReply(payloadOf(frames.substr(0, firstEnd)), objectOf);
    EXPECT_TRUE(failed.failed);
    EXPECT_EQ(failed.errorCode, 0x800A03EC);
    EXPECT_EQ(failed.errorDescription, "Datei gesperrt");
    const Reply value = decodeReply(payloadOf(frames.substr(firstEnd)), objectOf);
    EXPECT_FALSE(value.failed);
    EXPECT_EQ(value.value, Variant(Date{1.25}));
}

TEST(WireCodecTest, valuesThatCannotTravelAreRefused) {
    auto outer = std::make_shared<VariantArray>(1, 1);
    // A block may not contain a block. The encoder refuses it with AutomationError, and the
    // decoder rejects the same nesting in received bytes with WireFormatError.
    outer->at(1, 1) = std::make_shared<VariantArray>(1, 1);
    std::string frame;
    EXPECT_THROW(appendReplyFrame(frame, Reply{false, outer, 0, {}}, handleOf), AutomationError);
}

TEST(WireCodecTest, malformedPayloadsAreRejected) {
    // Status 0, type 3 and eight bytes of number. Accepting this first shows that the cases
    // derived from it fail because of what they change.
    const std::string okValue = u8(0) + u8(3) + std::string(8, '\0'); // a Double reply
    ASSERT_NO_THROW(decodeReply(okValue, objectOf));

    struct Case {
        const char* name;
        std::string payload;
    };
    // Claimed sizes are compared with the bytes present. 0x10000 rows times 0x10000 columns is 2
    // to the power of 32, which a 32-bit product would turn into 0 elements. Other cases are
    // readable but not in the one permitted spelling: two runs in a row instead of one longer run,
    // texts alone sent element by element, or a sparse block whose only run, five elements long,
    // saves nothing.
    const Case replies[] = {
        {"empty", ""},
        {"unknownStatus", u8(2) + u8(0)},
        {"unknownType", u8(0) + u8(13)},
        {"truncatedDouble", u8(0) + u8(3) + std::string(7, '\0')},
        {"trailingByte", okValue + u8(0)},
        {"badBoolean", u8(0) + u8(6) + u8(2)},
        {"stringLongerThanPayload", u8(0) + u8(7) + u32(5) + "abcd"},
        {"stringLengthHuge", u8(0) + u8(7) + u32(0xFFFFFFFF) + "abcd"},
        {"arrayLargerThanPayload", u8(0) + u8(10) + u32(0x10000) + u32(0x10000) + u8(0)},
        {"arrayShortOfElements", u8(0) + u8(10) + u32(2) + u32(2) + u8(0) + u8(0) + u8(0)},
        {"arrayInsideArray", u8(0) + u8(10) + u32(1) + u32(1) + u8(10) + u32(0) + u32(0)},
        {"unknownHandle", u8(0) + u8(9) + u32(101)},
        {"errorWithoutDescription", u8(1) + u32(0x80004005)},
        {"textBlockShortOfElements", u8(0) + u8(11) + u32(2) + u32(1) + u32(1) + "a"},
        {"textBlockTextCut", u8(0) + u8(11) + u32(1) + u32(1) + u32(3) + "ab"},
        {"textBlockRunSpelledTwice",
         u8(0) + u8(11) + u32(1) + u32(2) + u32(0x80000001) + u32(0x80000001)},
        {"textBlockInsideArray", u8(0) + u8(10) + u32(1) + u32(1) + u8(11) + u32(0) + u32(0)},
        {"arrayOfTextsNotAsTexts", u8(0) + u8(10) + u32(1) + u32(2) + u8(7) + u32(1) + "a" + u8(0)},
        {"arrayOfEmptyNotAsTexts", u8(0) + u8(10) + u32(1) + u32(1) + u8(0)},
        {"arrayWithLongRunNotSparse",
         u8(0) + u8(10) + u32(1) + u32(7) + u8(6) + u8(1) + std::string(6, '\0')},
        {"sparseShortOfElements",
         u8(0) + u8(12) + u32(1) + u32(8) + u8(6) + u8(1) + u8(0) + u32(6)},
        {"sparseRunOfNothing",
         u8(0) + u8(12) + u32(1) + u32(7) + u8(0) + u32(0) + u8(6) + u8(1) + u8(0) + u32(6)},
        {"sparseRunPastTheEnd", u8(0) + u8(12) + u32(1) + u32(7) + u8(6) + u8(1) + u8(0) + u32(7)},
        {"sparseRunSpelledTwice",
         u8(0) + u8(12) + u32(1) + u32(13) + u8(6) + u8(1) + u8(0) + u32(6) + u8(0) + u32(6)},
        {"sparseRunsTooShort", u8(0) + u8(12) + u32(1) + u32(6) + u8(6) + u8(1) + u8(0) + u32(5)},
        {"sparseOfTextsOnly",
         u8(0) + u8(12) + u32(1) + u32(7) + u8(7) + u32(1) + "a" + u8(0) + u32(6)},
        {"sparseHugeClaimFewBytes", u8(0) + u8(12) + u32(0xFFFFFFFF) + u32(0xFFFFFFFF) + u8(6) +
                                        u8(1) + u8(0) + u32(0xFFFFFFFF)},
        {"sparseBadElement", u8(0) + u8(12) + u32(1) + u32(7) + u8(6) + u8(2) + u8(0) + u32(6)},
        {"arrayInsideSparse",
         u8(0) + u8(12) + u32(1) + u32(7) + u8(10) + u32(0) + u32(0) + u8(0) + u32(6)},
        {"sparseInsideArray", u8(0) + u8(10) + u32(1) + u32(1) + u8(12) + u32(0) + u32(0)},
    };
    // The case name is added to the failure message, since all cases share this one line.
    for (const Case& c : replies)
        EXPECT_THROW(decodeReply(c.payload, objectOf), WireFormatError) << c.name;

    // A member name with its length, then the kind of call. The accepted request puts a release
    // count and a target before it and an argument count after it, all zero.
    const std::string call = u32(4) + "Quit" + u8(2);
    ASSERT_NO_THROW(decodeRequest(u32(0) + u32(0) + call + u32(0), objectOf));
    // 0x40000000 handles of four bytes would need 2 to the power of 32 bytes, which becomes 0 in
    // 32-bit arithmetic. The second case announces five arguments and supplies a single Empty one.
    const Case requests[] = {
        {"releaseCountLies", u32(0x40000000) + u32(0) + call + u32(0)},
        {"argumentCountLies", u32(0) + u32(0) + call + u32(5) + u8(0)},
        {"unknownKind", u32(0) + u32(0) + u32(4) + "Quit" + u8(3) + u32(0)},
        {"memberCut", u32(0) + u32(0) + u32(40) + "Quit"},
    };
    for (const Case& c : requests)
        EXPECT_THROW(decodeRequest(c.payload, objectOf), WireFormatError) << c.name;
}

// The limit itself is still allowed and one byte more is not. A header of three bytes is rejected
// too, because the length takes four.
TEST(WireCodecTest, frameHeaderAboveTheLimitIsRejected) {
    EXPECT_EQ(frameLength(u32(kMaxFrameBytes)), kMaxFrameBytes);
    EXPECT_THROW(frameLength(u32(kMaxFrameBytes + 1u)), WireFormatError);
    EXPECT_THROW(frameLength("abc"), WireFormatError);
}

// A frame of a request with a block far larger than the pieces, a string longer than a piece,
// and objects: piece boundaries fall inside headers, strings and scalars alike.
TEST(WireCodecTest, streamedFrameEqualsTheWholeFrame) {
    // 3000 rows of 4 columns make 12,000 elements. As n runs in row order, n % 4 is the column, so
    // each column holds one kind of content.
    auto block = std::make_shared<VariantArray>(3000, 4);
    std::uint32_t n = 0;
    for (Variant& cell : block->values()) {
        switch (n % 4) {
        case 0:
            // The filler grows with n % 37, so texts differ in length and the piece boundaries
            // keep shifting against the fields.
            cell = "Zelle " + std::to_string(n) + std::string(n % 37, 'x') + " äöü";
            break;
        case 1:
            cell = static_cast<double>(n) / 3;
            break;
        case 2:
            // The remainder keeps the handles below 50, within what objectOf accepts when the
            // frame is decoded.
            cell = std::shared_ptr<DispatchObject>(std::make_shared<HandleObject>(n % 50));
            break;
        default:
            // The last column alternates between Empty and Currency from row to row. The cast to a
            // signed type comes before the minus, since negating the unsigned counter would wrap.
            cell = n % 8 == 3 ? Variant() : Variant(Currency{-static_cast<std::int64_t>(n)});
            break;
        }
        ++n;
    }
    const std::uint32_t released[] = {5, 6, 7};
    // The first argument is a text of 20,000 bytes, which alone spans several of the 4096-byte
    // pieces used below.
    const std::vector<Variant> args{std::string(20'000, 'L'), block, ErrorValue{0x800A07FA},
                                    std::int16_t{-3},         true,  Date{46371.5}};

    int whole = 0;
    // Counts how often the encoder asks for a handle. One object in each of the 3000 rows must
    // give exactly 3000 calls.
    const HandleOf countingWhole = [&](const std::shared_ptr<DispatchObject>& object) {
        ++whole;
        return handleOf(object);
    };
    std::string frame;
    appendRequestFrame(frame, released, 3, "Value2", InvokeKind::PropertyPut, args, countingWhole);
    ASSERT_EQ(whole, 3000);
    ASSERT_GT(frame.size(), 100'000u);

    // Pieces of one byte put a boundary after every byte, and pieces of seven fall out of step
    // with the four- and eight-byte fields.
    for (const std::size_t chunk :
         {std::size_t{1}, std::size_t{7}, std::size_t{4096}, kStreamChunkBytes}) {
        std::string streamed;
        std::size_t pieces = 0;
        int calls = 0;
        // Counted afresh for each piece size: an encoder that asked for handles once while
        // checking and again while sending would exceed 3000.
        const HandleOf counting = [&](const std::shared_ptr<DispatchObject>& object) {
            ++calls;
            return handleOf(object);
        };
        streamRequestFrame(
            [&](std::string_view piece) {
                EXPECT_FALSE(piece.empty());
                EXPECT_LE(piece.size(), chunk);
                // Every piece but the last is full, so memory stays at one piece.
                EXPECT_EQ(streamed.size(), pieces * chunk);
                // Appended only after the checks, so the comparison above sees the total of the
                // earlier pieces. If one of those had been short, the next call would report it.
                streamed.append(piece);
                ++pieces;
            },
            chunk, released, 3, "Value2", InvokeKind::PropertyPut, args, counting);
        EXPECT_EQ(calls, 3000) << chunk;
        // Rounds the division up: 10 bytes in pieces of 4 give (10 + 3) / 4 = 3 pieces.
        EXPECT_EQ(pieces, (frame.size() + chunk - 1) / chunk) << chunk;
        // Compared inside EXPECT_TRUE, so a difference does not print more than 100,000 bytes
        // twice.
        EXPECT_TRUE(streamed == frame) << chunk;
    }

    const Request got = decodeRequest(payloadOf(frame), objectOf);
    EXPECT_EQ(got.releasedHandles,
              std::vector<std::uint32_t>(std::begin(released), std::end(released)));
    ASSERT_EQ(got.args.size(), args.size());
    EXPECT_EQ(got.args[0], args[0]);
    const auto& back = got.args[1].toArray();
    // Element 0 has no filler, as 0 % 37 is 0.
    EXPECT_EQ(back->at(1, 1), Variant("Zelle 0 äöü"));
    EXPECT_EQ(handleOf(back->at(1, 3).toObject()), 2u);
    // Row 3000, column 3 was filled with n = 2999 * 4 + 2 = 11998, so its handle is 48.
    EXPECT_EQ(handleOf(back->at(3000, 3).toObject()), 11998u % 50);
    EXPECT_EQ(got.args[5], Variant(Date{46371.5}));

    std::string reply;
    appendReplyFrame(reply, Reply{false, block, 0, {}}, handleOf);
    std::string streamedReply;
    // Replies stream through a function of their own, so the same block is sent that way too and
    // compared with the reply built as a whole.
    streamReplyFrame([&](std::string_view piece) { streamedReply.append(piece); }, 4096,
                     Reply{false, block, 0, {}}, handleOf);
    EXPECT_TRUE(streamedReply == reply);
}

// The bytes of a small request, spelled out: the format is shared with servers built before.
TEST(WireCodecTest, requestBytesFollowTheFormat) {
    auto block = std::make_shared<VariantArray>(1, 2);
    block->at(1, 1) = "ä";
    block->at(1, 2) = std::shared_ptr<DispatchObject>(std::make_shared<HandleObject>(9));
    const std::uint32_t released[] = {4};
    const std::vector<Variant> args{block, std::int16_t{258}};
    std::string frame;
    appendRequestFrame(frame, released, 2, "Go", InvokeKind::Method, args, handleOf);

    // 258 is 0x0102; its two bytes differ, so swapping them would be noticed.
    std::int16_t shortValue = 258;
    std::string shortBytes(2, '\0');
    std::memcpy(shortBytes.data(), &shortValue, 2);
    // Release count and handle come first, then the target, the member with its length, the kind
    // and the argument count. The block follows as type 10 with rows, columns and its elements,
    // each led by a type byte: 7 for a text, 9 for an object handle. Text lengths count bytes, so
    // "ä" has length 2 in UTF-8.
    const std::string payload = u32(1) + u32(4) + u32(2) + u32(2) + "Go" +
                                u8(static_cast<std::uint8_t>(InvokeKind::Method)) + u32(2) +
                                u8(10) + u32(1) + u32(2) + u8(7) + u32(2) + "ä" + u8(9) + u32(9) +
                                u8(1) + shortBytes;
    // The header counts the payload alone, without its own four bytes.
    EXPECT_TRUE(frame == u32(static_cast<std::uint32_t>(payload.size())) + payload);
}

// A streamed frame goes straight into a pipe: a value that cannot travel must be found before
// the peer has seen the start of a call it would then wait on for ever.
TEST(WireCodecTest, refusedValuesSendNothing) {
    // 10,000 texts of 100 bytes stand before the value that will be refused. With pieces of 16
    // bytes, an encoder that checked while sending would have passed on plenty before reaching it.
    auto big = std::make_shared<VariantArray>(1000, 10);
    for (Variant& cell : big->values())
        cell = std::string(100, 'z');
    auto nested = std::make_shared<VariantArray>(1, 1);
    nested->at(1, 1) = std::make_shared<VariantArray>(1, 1);
    // The return type has to be written out: the body only throws, so it would otherwise be
    // deduced as void and not fit a function that yields a handle.
    const HandleOf refuseObjects = [](const std::shared_ptr<DispatchObject>&) -> std::uint32_t {
        throw AutomationError(kTypeMismatch, "fremdes Objekt");
    };
    auto withObject = std::make_shared<VariantArray>(1, 1);
    withObject->at(1, 1) = std::shared_ptr<DispatchObject>(std::make_shared<HandleObject>(1));

    struct Case {
        const char* name;
        std::vector<Variant> args;
        HandleOf handles;
    };
    // One case fails because of its content, the other because the callback refuses the object. In
    // both, the offending argument comes last.
    const Case cases[] = {
        {"arrayInsideArray", {big, nested}, handleOf},
        {"foreignObjectLast", {big, withObject}, refuseObjects},
    };
    for (const Case& c : cases) {
        std::size_t sent = 0;
        EXPECT_THROW(streamRequestFrame([&](std::string_view piece) { sent += piece.size(); }, 16,
                                        {}, kRootHandle, "Echo", InvokeKind::Method, c.args,
                                        c.handles),
                     AutomationError)
            << c.name;
        // Not even the header may have gone out, since the peer would then expect the rest of the
        // frame.
        EXPECT_EQ(sent, 0u) << c.name;
    }
}

// A block of texts travels as lengths and bytes with its empty elements as runs, comes back as a
// block of texts with the same elements, and encodes again to the very same bytes.
TEST(WireCodecTest, blockOfTextsTravelsInItsCompactForm) {
    const Variant block = std::make_shared<VariantArray>(std::make_shared<GeneratedTexts>(
        listedTexts(2, 3, {"Übereinstimmungen", "", "", std::nullopt, "1,5", std::nullopt})));
    std::string frame;
    appendReplyFrame(frame, Reply{false, block, 0, {}}, handleOf);
    // An ordinary length word is followed by that many bytes. 0x80000000 marks a run of absent
    // texts and 0xC0000000 a run of empty strings, with the count in the low bits. So 0xC0000002
    // stands for the two empty strings and 0x80000001 for the single absent text after them.
    // "Übereinstimmungen" takes 18 bytes for its 17 letters.
    const std::string expected = u8(0) + u8(11) + u32(2) + u32(3) + u32(18) + "Übereinstimmungen" +
                                 u32(0xC0000002) + u32(0x80000001) + u32(3) + "1,5" +
                                 u32(0x80000001);
    ASSERT_TRUE(payloadOf(frame) == expected);

    const Reply got = decodeReply(payloadOf(frame), objectOf);
    const VariantArray& back = *got.value.toArray();
    ASSERT_NE(back.texts(), nullptr);
    EXPECT_EQ(back.at(1, 1), Variant("Übereinstimmungen"));
    EXPECT_EQ(back.at(1, 2), Variant(""));
    EXPECT_EQ(back.at(2, 1), Variant());
    EXPECT_EQ(back.text(2, 2), "1,5");

    std::string again;
    appendReplyFrame(again, got, handleOf);
    EXPECT_TRUE(again == frame);
    std::string streamed;
    // Streams the decoded block, not the one first sent, so the received form has to support
    // sending in pieces as well.
    streamReplyFrame([&](std::string_view piece) { streamed.append(piece); }, 5, got, handleOf);
    EXPECT_TRUE(streamed == frame);
}

// A sheet whose used range is large but almost empty costs on the wire what its values cost.
TEST(WireCodecTest, emptyElementsCostOnlyTheirRuns) {
    // Of 30,000,000 elements only the last has a text; the function produces each element on
    // request.
    const Variant block = std::make_shared<VariantArray>(std::make_shared<GeneratedTexts>(
        1'000'000, 30, [](std::uint32_t row, std::uint32_t column) {
            return row == 1'000'000 && column == 30 ? std::optional<std::string>("Ende")
                                                    : std::nullopt;
        }));
    std::string frame;
    appendReplyFrame(frame, Reply{false, block, 0, {}}, handleOf);
    // Header 4, status 1, type 1, rows and columns 8, one run word for 29,999,999 absent texts 4,
    // text length 4 and "Ende" 4: 26 bytes.
    EXPECT_EQ(frame.size(), 4u + 1 + 1 + 8 + 4 + 4 + 4);

    const Reply got = decodeReply(payloadOf(frame), objectOf);
    const auto& back = got.value.toArray();
    EXPECT_EQ(back->text(1'000'000, 30), "Ende");
    EXPECT_EQ(back->text(500'000, 7), std::nullopt);
}

TEST(WireCodecTest, progressFramesAreToldApartFromReplies) {
    std::string frame;
    appendProgressFrame(frame, {1200, 65000});
    ASSERT_EQ(frameLength(frame.substr(0, kFrameHeaderBytes)), frame.size() - kFrameHeaderBytes);
    const auto progress = decodeProgress(std::string_view(frame).substr(kFrameHeaderBytes));
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->done, 1200u);
    EXPECT_EQ(progress->total, 65000u);

    std::string reply;
    // An empty handle function is enough here, because the value holds no object.
    appendReplyFrame(reply, {false, Variant("fertig"), 0, {}}, {});
    // A reply is no error for decodeProgress, only no result, so a receiver can try this first and
    // then decode the frame as a reply.
    EXPECT_FALSE(decodeProgress(std::string_view(reply).substr(kFrameHeaderBytes)));
    // A payload that starts with byte 2 is taken for progress and has to be complete. The length 3
    // is passed explicitly, because the view would otherwise end at the zero byte.
    EXPECT_THROW(decodeProgress(std::string_view("\x02\x01\x00", 3)), WireFormatError);
}

// Each block travels in one form chosen by its content: texts alone in the form of texts, few
// values among long stretches of Empty elements in the sparse form, everything else element by
// element. It comes back with the same elements and encodes again to the very same bytes.
TEST(WireCodecTest, blockTravelsInTheFormItsContentChooses) {
    struct Case {
        const char* name;
        std::uint32_t rows;
        std::uint32_t columns;
        std::vector<std::pair<std::uint64_t, Variant>> values; // place in row order, value
        std::uint8_t typeByte;
    };
    // Element by element, each Empty costs one type byte; in the sparse form a run costs five
    // bytes, a type byte and a four-byte count. Five Empty elements therefore cost the same either
    // way and stay in form 10, while six save a byte and give form 12. The last case has runs of
    // 9, 1 and 7, so 17 bytes against 15: the short run costs more, yet the whole block is
    // smaller.
    const Case cases[] = {
        {"textsOnly", 2, 3, {{0, "a"}, {4, ""}}, 11},
        {"emptyOnly", 2, 3, {}, 11},
        {"noElements", 0, 0, {}, 11},
        {"dense", 1, 3, {{0, 1.5}, {1, "x"}, {2, true}}, 10},
        {"runOfFiveCostsAsMuchAsItsTypeBytes", 1, 6, {{0, 1.5}}, 10},
        {"runOfSixIsCheaper", 1, 7, {{0, 1.5}}, 12},
        {"valuesAmongRuns", 3, 5, {{2, Date{46371.5}}, {3, "x"}, {14, Currency{7}}}, 12},
        {"shortRunBetweenLongOnes", 4, 5, {{0, true}, {10, 1.0}, {12, ErrorValue{0x800A07FA}}}, 12},
    };
    for (const Case& c : cases) {
        auto block = std::make_shared<VariantArray>(c.rows, c.columns);
        // Turns a place into row and column, both from one: place 14 in five columns is row 3,
        // column 5. The block without columns lists no values, so nothing is divided by zero.
        for (const auto& [place, value] : c.values)
            block->at(place / c.columns + 1, place % c.columns + 1) = value;
        std::string frame;
        appendReplyFrame(frame, Reply{false, block, 0, {}}, handleOf);
        // Byte 0 is the status and byte 1 the type of the value. The cast makes a failure print a
        // number instead of a control character.
        EXPECT_EQ(static_cast<int>(payloadOf(frame)[1]), c.typeByte) << c.name;

        const Reply got = decodeReply(payloadOf(frame), objectOf);
        const auto& back = got.value.toArray();
        EXPECT_EQ(back->sparse() != nullptr, c.typeByte == 12) << c.name;
        // Both blocks are read as const. The writing at() would turn the received sparse block
        // into variants, and the encoding below would no longer start from the form that was
        // decoded.
        for (std::uint32_t r = 1; r <= c.rows; ++r)
            for (std::uint32_t col = 1; col <= c.columns; ++col)
                EXPECT_EQ(std::as_const(*back).at(r, col), std::as_const(*block).at(r, col))
                    << c.name << " " << r << "," << col;
        std::string again;
        appendReplyFrame(again, got, handleOf);
        EXPECT_TRUE(again == frame) << c.name;

        // Held sparse or not, a block has the same one spelling.
        auto sparse = std::make_shared<SparseBlock>(c.rows, c.columns);
        // append demands rising places, so the values of each case have to be listed in row order.
        for (const auto& [place, value] : c.values)
            sparse->append(place, value);
        std::string fromSparse;
        appendReplyFrame(fromSparse,
                         Reply{false, std::make_shared<VariantArray>(std::move(sparse)), 0, {}},
                         handleOf);
        EXPECT_TRUE(fromSparse == frame) << c.name;
    }
}

// The bytes of a sparse block, spelled out: runs as the Empty type byte and a count, values in
// the generic form.
TEST(WireCodecTest, sparseBlockBytesFollowTheFormat) {
    auto block = std::make_shared<VariantArray>(3, 5);
    block->at(1, 3) = true;
    block->at(1, 4) = std::int32_t{-2};
    block->at(3, 5) = "z";
    std::string frame;
    appendReplyFrame(frame, Reply{false, block, 0, {}}, handleOf);
    // The values lie at places 2, 3 and 14. A run of two comes first, then true, then -2 as
    // 0xFFFFFFFE in two's complement, a run of ten for places 4 to 13, and "z". Even the short run
    // is written as a run, and none follows the last element.
    const std::string expected = u8(0) + u8(12) + u32(3) + u32(5) + u8(0) + u32(2) + u8(6) + u8(1) +
                                 u8(2) + u32(0xFFFFFFFE) + u8(0) + u32(10) + u8(7) + u32(1) + "z";
    EXPECT_TRUE(payloadOf(frame) == expected);
}

// A large used range with a few hundred numbers and dates costs on the wire and after decoding
// what its values cost, not its cells; streamed in pieces it is the same frame.
TEST(WireCodecTest, emptyElementsAmongValuesCostOnlyTheirRuns) {
    auto sparse = std::make_shared<SparseBlock>(1'000'000, 30);
    // The places rise in steps of 99,991. The last is 299 * 99,991 = 29,897,309, still below
    // 30,000,000.
    for (std::uint64_t i = 0; i < 300; ++i)
        sparse->append(i * 99'991,
                       i % 2 == 0 ? Variant(static_cast<double>(i)) : Variant(Date{i * 1.0}));
    const Variant block = std::make_shared<VariantArray>(std::move(sparse));
    std::string frame;
    appendReplyFrame(frame, Reply{false, block, 0, {}}, handleOf);
    // Each value takes nine bytes, a type and eight of number. The first stands at place 0, so
    // there are 299 runs between the values and one after the last, five bytes each. With 14 bytes
    // in front, the frame has 4214 bytes.
    EXPECT_EQ(frame.size(), 4u + 1 + 1 + 8 + 300 * 9 + 300 * 5);
    std::string streamed;
    streamReplyFrame([&](std::string_view piece) { streamed.append(piece); }, 7,
                     Reply{false, block, 0, {}}, handleOf);
    EXPECT_TRUE(streamed == frame);

    const Reply got = decodeReply(payloadOf(frame), objectOf);
    const auto& back = got.value.toArray();
    ASSERT_NE(back->sparse(), nullptr);
    EXPECT_EQ(back->sparse()->values().size(), 300u);
    EXPECT_EQ(back->element(1, 1), Variant(0.0));
    EXPECT_EQ(back->element(1, 2), Variant());
    // Place 29,897,309 is row 996,577, column 30. Its index 299 is odd, so it holds a date.
    EXPECT_EQ(back->element(299 * 99'991 / 30 + 1, 299 * 99'991 % 30 + 1), Variant(Date{299.0}));
}

namespace {

// A block of pieces as listed: each piece its texts, each row its two pieces.
class ListedPieces : public PieceRows {
public:
    // The rows refer to pieces by their index from 0. Nothing is checked here, so the lists have
    // to fit together as given.
    ListedPieces(std::uint32_t columns, std::vector<std::vector<std::string>> pieces,
                 std::vector<RowPieces> rows)
        : columns_(columns), pieces_(std::move(pieces)), rows_(std::move(rows)) {}
    std::uint32_t rows() const override { return static_cast<std::uint32_t>(rows_.size()); }
    std::uint32_t columns() const override { return columns_; }
    std::uint32_t pieceCount() const override { return static_cast<std::uint32_t>(pieces_.size()); }
    std::uint32_t pieceWidth(std::uint32_t piece) const override {
        return static_cast<std::uint32_t>(pieces_[piece].size());
    }
    // Columns count from one within the piece, not within the block. The view refers to the stored
    // string and stays valid only as long as this object does.
    std::string_view pieceText(std::uint32_t piece, std::uint32_t column) const override {
        return pieces_[piece][column - 1];
    }
    RowPieces rowPieces(std::uint32_t row) const override { return rows_[row - 1]; }

private:
    std::uint32_t columns_;
    std::vector<std::vector<std::string>> pieces_;
    std::vector<RowPieces> rows_;
};

constexpr std::uint32_t kNone = PieceRows::kNoPiece;

} // namespace

// A result repeats table rows: each row's texts travel once, every result row as two numbers,
// and the received block reads element for element as the rows it stands for.
TEST(WireCodecTest, blockOfPiecesSendsEachPieceOnceAndReadsAsItsRows) {
    // The pieces are 5, 2 and 3 texts wide. A row of pieces 1 and 2 fills the five columns
    // exactly, with columns 3 to 5 taken from piece 2. That row occurs twice, and one row has no
    // piece at all.
    const auto sent = std::make_shared<ListedPieces>(
        5,
        std::vector<std::vector<std::string>>{
            {"Übereinstimmungen", "", "", "", ""}, {"INV-7", "Müller; \"Haus\""}, {"", "7", "x"}},
        std::vector<PieceRows::RowPieces>{
            {0, kNone}, {kNone, kNone}, {1, 2}, {1, 2}, {1, kNone}, {2, kNone}});
    std::string frame;
    appendReplyFrame(frame, Reply{false, std::make_shared<VariantArray>(sent), 0, {}}, handleOf);
    // Rows, columns and the number of pieces come first, then each piece as its width and its
    // texts. Empty strings are written here as plain lengths of 0, not as runs. Two words per row
    // follow, with kNone where a piece is absent.
    const std::string expected = u8(0) + u8(13) + u32(6) + u32(5) + u32(3) + u32(5) + u32(18) +
                                 "Übereinstimmungen" + u32(0) + u32(0) + u32(0) + u32(0) + u32(2) +
                                 u32(5) + "INV-7" + u32(15) + "Müller; \"Haus\"" + u32(3) + u32(0) +
                                 u32(1) + "7" + u32(1) + "x" + u32(0) + u32(kNone) + u32(kNone) +
                                 u32(kNone) + u32(1) + u32(2) + u32(1) + u32(2) + u32(1) +
                                 u32(kNone) + u32(2) + u32(kNone);
    ASSERT_TRUE(payloadOf(frame) == expected);

    const Reply got = decodeReply(payloadOf(frame), objectOf);
    const VariantArray& back = *got.value.toArray();
    // Checks that the pieces are kept after decoding and not expanded into separate texts.
    ASSERT_NE(dynamic_cast<const PieceBlock*>(back.texts()), nullptr);
    std::vector<std::optional<std::string_view>> row(5);
    for (std::uint32_t r = 1; r <= 6; ++r) {
        // Reading a whole row at once must agree with reading its elements one by one, so both are
        // compared with the source.
        back.texts()->rowTexts(r, row);
        for (std::uint32_t c = 1; c <= 5; ++c) {
            EXPECT_EQ(back.text(r, c), sent->text(r, c)) << r << "," << c;
            EXPECT_EQ(row[c - 1], sent->text(r, c)) << r << "," << c;
        }
    }
    EXPECT_EQ(back.text(3, 2), "Müller; \"Haus\"");
    // Column 4 is the second column of piece 2, because piece 1 takes up the first two.
    EXPECT_EQ(back.text(3, 4), "7");
    // Columns that no piece covers read as an empty string, not as an absent text.
    EXPECT_EQ(back.text(5, 3), "");
    EXPECT_EQ(back.text(6, 3), "x");

    std::string again;
    appendReplyFrame(again, got, handleOf);
    EXPECT_TRUE(again == frame);
    std::string streamed;
    streamReplyFrame([&](std::string_view piece) { streamed.append(piece); }, 3, got, handleOf);
    EXPECT_TRUE(streamed == frame);
}

TEST(WireCodecTest, malformedBlocksOfPiecesAreRejected) {
    const auto block = [](std::uint32_t rows, std::uint32_t columns, const std::string& body) {
        return u8(0) + u8(13) + u32(rows) + u32(columns) + body;
    };
    // A single piece of two texts, "a" and an empty one. With three columns and one row it forms
    // the accepted block from which several cases below depart in one point.
    const std::string onePiece = u32(1) + u32(2) + u32(1) + "a" + u32(0);
    ASSERT_NO_THROW(decodeReply(block(1, 3, onePiece + u32(0) + u32(kNone)), objectOf));

    struct Case {
        const char* name;
        std::string payload;
    };
    // The widths of a row's pieces must fit the columns: the same piece twice needs 2 + 2 = 4 of
    // only 3. A second piece may not appear without a first. As each row takes eight bytes, the
    // huge row count is refuted by the eight bytes that follow the piece.
    const Case cases[] = {
        {"pieceCountBeyondTheBytes",
         block(1, 3, u32(1000) + u32(1) + u32(0) + u32(kNone) + u32(kNone))},
        {"pieceWithoutTexts", block(1, 3, u32(1) + u32(0) + u32(kNone) + u32(kNone))},
        {"pieceWiderThanTheBlock", block(1, 1, onePiece + u32(0) + u32(kNone))},
        {"textLongerThanTheBytes", block(1, 3, u32(1) + u32(1) + u32(100) + "ab")},
        {"unknownPiece", block(1, 3, onePiece + u32(1) + u32(kNone))},
        {"secondWithoutFirst", block(1, 3, onePiece + u32(kNone) + u32(0))},
        {"piecesWiderThanTheRow", block(1, 3, onePiece + u32(0) + u32(0))},
        {"rowMissing", block(2, 3, onePiece + u32(0) + u32(kNone))},
        {"rowCut", block(1, 3, onePiece + u32(0))},
        {"trailingByte", block(1, 3, onePiece + u32(0) + u32(kNone)) + u8(0)},
        {"hugeClaimFewBytes", block(0xFFFFFFFF, 0xFFFFFFFF, onePiece + u32(0) + u32(kNone))},
        {"insideArray", u8(0) + u8(10) + u32(1) + u32(1) + u8(13) + u32(0) + u32(0) + u32(0)},
        {"unknownTypeAfterIt", u8(0) + u8(14)},
    };
    for (const Case& c : cases)
        EXPECT_THROW(decodeReply(c.payload, objectOf), WireFormatError) << c.name;
}

namespace {

// Texts of which some stand for values, listed by place in row order from 0.
class TextsWithValues : public TextCells {
public:
    // Wraps other texts and adds values to some places, while the texts themselves pass through
    // unchanged. The wrapped texts are shared and must not be null.
    TextsWithValues(std::shared_ptr<const TextCells> texts,
                    std::vector<std::pair<std::uint64_t, TextCells::Value>> values)
        : texts_(std::move(texts)), values_(std::move(values)) {}
    std::uint32_t rows() const override { return texts_->rows(); }
    std::uint32_t columns() const override { return texts_->columns(); }
    std::optional<std::string_view> text(std::uint32_t row, std::uint32_t column) const override {
        return texts_->text(row, column);
    }
    void rowTexts(std::uint32_t row,
                  std::span<std::optional<std::string_view>> texts) const override {
        texts_->rowTexts(row, texts);
    }
    // Says only that values are possible. It is true for an empty list as well, so the encoder has
    // to look for itself whether there are any.
    bool mayHoldValues() const override { return true; }
    std::optional<Value> value(std::uint32_t row, std::uint32_t column) const override {
        // Widened to 64 bits before the multiplication, since the places of a large block can
        // exceed 32 bits. In two columns, [2,2] is place 1 * 2 + 1 = 3.
        const std::uint64_t place = std::uint64_t{row - 1} * columns() + column - 1;
        for (const auto& [at, value] : values_)
            if (at == place)
                return value;
        return std::nullopt;
    }

private:
    std::shared_ptr<const TextCells> texts_;
    std::vector<std::pair<std::uint64_t, TextCells::Value>> values_;
};

std::shared_ptr<const TextCells> keyAndValueTexts() {
    return std::make_shared<GeneratedTexts>(listedTexts(2, 2, {"K01", "1234,5", "K09", "Wahr"}));
}

} // namespace

// The values some texts stand for travel after the texts, each with its place; the block comes
// back with the same texts and values and encodes again to the same bytes. Texts that say they
// may hold values but hold none travel as a plain block of texts.
TEST(WireCodecTest, valuesBesideTextsTravelWithTheirPlaces) {
    using Kind = TextCells::Value::Kind;
    // Places 1 and 3 are the second column, where "1234,5" also stands for a number and "Wahr" for
    // a boolean. The keys in the first column stay texts only.
    const Variant block = std::make_shared<VariantArray>(std::make_shared<TextsWithValues>(
        keyAndValueTexts(), std::vector<std::pair<std::uint64_t, TextCells::Value>>{
                                {1, {Kind::Number, 1234.5}}, {3, {Kind::Boolean, 1.0}}}));
    std::string frame;
    appendReplyFrame(frame, Reply{false, block, 0, {}}, handleOf);
    const auto value = [](std::uint64_t place, Kind kind, double number) {
        // Seventeen bytes without padding: the place in eight, the kind in one, the number in
        // eight. The number thus starts at offset 9, which is why the fields are copied one by one
        // and not as a struct.
        std::string bytes(8 + 1 + 8, '\0');
        std::memcpy(bytes.data(), &place, 8);
        bytes[8] = static_cast<char>(kind);
        std::memcpy(bytes.data() + 9, &number, 8);
        return bytes;
    };
    const std::string texts = u32(3) + "K01" + u32(6) + "1234,5" + u32(3) + "K09" + u32(4) + "Wahr";
    // Type 14 starts like a plain block of texts, then adds the number of values and the values in
    // rising order of place.
    const std::string expected = u8(0) + u8(14) + u32(2) + u32(2) + texts + u32(2) +
                                 value(1, Kind::Number, 1234.5) + value(3, Kind::Boolean, 1.0);
    ASSERT_TRUE(payloadOf(frame) == expected);

    const Reply got = decodeReply(payloadOf(frame), objectOf);
    const TextCells& back = *got.value.toArray()->texts();
    EXPECT_EQ(back.text(1, 2), "1234,5");
    EXPECT_EQ(back.value(1, 2), (TextCells::Value{Kind::Number, 1234.5}));
    EXPECT_EQ(back.value(2, 2), (TextCells::Value{Kind::Boolean, 1.0}));
    // A text without a value has to report none, so the receiver can tell a key from a number.
    EXPECT_EQ(back.value(1, 1), std::nullopt);
    std::string again;
    appendReplyFrame(again, got, handleOf);
    EXPECT_TRUE(again == frame);

    std::string plain;
    appendReplyFrame(
        plain,
        Reply{false,
              std::make_shared<VariantArray>(std::make_shared<TextsWithValues>(
                  keyAndValueTexts(), std::vector<std::pair<std::uint64_t, TextCells::Value>>{})),
              0,
              {}},
        handleOf);
    // Without any value the block falls back to type 11 and carries no count, so that it has only
    // one spelling.
    EXPECT_TRUE(payloadOf(plain) == u8(0) + u8(11) + u32(2) + u32(2) + texts);
}

TEST(WireCodecTest, malformedValuesBesideTextsAreRejected) {
    // One row of two elements: the text "a" at place 0 and one absent text at place 1. Place 2 is
    // already outside.
    const std::string head = u8(0) + u8(14) + u32(1) + u32(2) + u32(1) + "a" + u32(0x80000001);
    const auto value = [](std::uint64_t place, std::uint8_t kind) {
        std::string bytes(8 + 1 + 8, '\0');
        std::memcpy(bytes.data(), &place, 8);
        bytes[8] = static_cast<char>(kind);
        return bytes;
    };
    // A value needs a text beside it, a place inside the block, a known kind and a place higher
    // than the one before. A count of zero is refused, because such a block belongs in the plain
    // form; a count of three with one value present is refused as well.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"no value: a plain block spelled otherwise", head + u32(0)},
        {"beside an Empty element", head + u32(1) + value(1, 1)},
        {"outside the block", head + u32(1) + value(2, 1)},
        {"unknown kind", head + u32(1) + value(0, 5)},
        {"places not rising", head + u32(2) + value(0, 1) + value(0, 1)},
        {"more values than bytes", head + u32(3) + value(0, 1)},
    };
    // These names may contain spaces, since they appear only in failure messages and not in test
    // names.
    for (const auto& [name, payload] : cases)
        EXPECT_THROW(decodeReply(payload, objectOf), WireFormatError) << name;
}
