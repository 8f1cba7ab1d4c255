#include "WireCodec.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace pairsheet::automation;
using namespace pairsheet::automation::wire;

namespace {

// Stands for a server object known to the peer under a handle.
class HandleObject : public DispatchObject {
public:
    explicit HandleObject(std::uint32_t handle) : handle(handle) {}
    Variant invoke(std::string_view, InvokeKind, std::span<const Variant>) override { return {}; }
    std::uint32_t handle;
};

std::uint32_t handleOf(const std::shared_ptr<DispatchObject>& object) {
    return static_cast<HandleObject&>(*object).handle;
}

std::shared_ptr<DispatchObject> objectOf(std::uint32_t handle) {
    if (handle > 100)
        throw WireFormatError("unknown handle");
    return std::make_shared<HandleObject>(handle);
}

std::string payloadOf(const std::string& frame) {
    EXPECT_EQ(frameLength(frame.substr(0, kFrameHeaderBytes)), frame.size() - kFrameHeaderBytes);
    return frame.substr(kFrameHeaderBytes);
}

// Little helpers to write hostile payloads byte by byte.
std::string u32(std::uint32_t value) {
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}
std::string u8(std::uint8_t value) {
    return std::string(1, static_cast<char>(value));
}

} // namespace

TEST(WireCodecTest, requestRoundTripKeepsEveryPart) {
    auto block = std::make_shared<VariantArray>(2, 2);
    block->at(1, 1) = "Ärger 😀";
    block->at(2, 2) = Currency{-5};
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
    ASSERT_EQ(got.args.size(), 4u);
    EXPECT_EQ(got.args[0], Variant(11));
    EXPECT_TRUE(got.args[1].isMissing());
    const auto& array = got.args[2].toArray();
    EXPECT_EQ(array->at(1, 1), Variant("Ärger 😀"));
    EXPECT_EQ(array->at(2, 2), Variant(Currency{-5}));
    EXPECT_EQ(array->at(1, 2), Variant());
    EXPECT_EQ(handleOf(got.args[3].toObject()), 42u);
}

TEST(WireCodecTest, replyRoundTripKeepsErrorsAndValues) {
    std::string frames;
    appendReplyFrame(frames, Reply{true, {}, 0x800A03EC, "Datei gesperrt"}, handleOf);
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
    outer->at(1, 1) = std::make_shared<VariantArray>(1, 1);
    std::string frame;
    EXPECT_THROW(appendReplyFrame(frame, Reply{false, outer, 0, {}}, handleOf), AutomationError);
}

TEST(WireCodecTest, malformedPayloadsAreRejected) {
    const std::string okValue = u8(0) + u8(3) + std::string(8, '\0'); // a Double reply
    ASSERT_NO_THROW(decodeReply(okValue, objectOf));

    struct Case {
        const char* name;
        std::string payload;
    };
    const Case replies[] = {
        {"empty", ""},
        {"unknownStatus", u8(2) + u8(0)},
        {"unknownType", u8(0) + u8(11)},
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
    };
    for (const Case& c : replies)
        EXPECT_THROW(decodeReply(c.payload, objectOf), WireFormatError) << c.name;

    const std::string call = u32(4) + "Quit" + u8(2);
    ASSERT_NO_THROW(decodeRequest(u32(0) + u32(0) + call + u32(0), objectOf));
    const Case requests[] = {
        {"releaseCountLies", u32(0x40000000) + u32(0) + call + u32(0)},
        {"argumentCountLies", u32(0) + u32(0) + call + u32(5) + u8(0)},
        {"unknownKind", u32(0) + u32(0) + u32(4) + "Quit" + u8(3) + u32(0)},
        {"memberCut", u32(0) + u32(0) + u32(40) + "Quit"},
    };
    for (const Case& c : requests)
        EXPECT_THROW(decodeRequest(c.payload, objectOf), WireFormatError) << c.name;
}

TEST(WireCodecTest, frameHeaderAboveTheLimitIsRejected) {
    EXPECT_EQ(frameLength(u32(kMaxFrameBytes)), kMaxFrameBytes);
    EXPECT_THROW(frameLength(u32(kMaxFrameBytes + 1u)), WireFormatError);
    EXPECT_THROW(frameLength("abc"), WireFormatError);
}
