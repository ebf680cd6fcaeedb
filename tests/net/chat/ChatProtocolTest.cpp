/*
 * Pins the chat client's wire format in both directions. Outgoing texts are compared with literal
 * JSON, down to the space after each comma, and are framed behind a four-byte big-endian length.
 * Incoming bytes pass through a ChatFrameReader, driven by a local helper that repeats Want, copy
 * and Advance, then takes Body and calls Consume once a message is complete. The parsing tests
 * start from unframed JSON and follow ParseServerMessage into ReadMessageInfo, where absent or
 * unusable input becomes an empty text or a zero.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "net/chat/ChatJsonWriter.h"
#include "net/chat/ChatManager.h"
#include "net/chat/ChatProtocol.h"

using namespace BX::Chat;

// ---- the exact client texts ----

TEST(ChatProtocol, HeartbeatIsA53ByteTextIn57Bytes) {
    const std::string text = HeartbeatText();
    EXPECT_EQ(text, R"({"c":"chat", "a":"sendHeartbeatData", "message":"ok"})");
    EXPECT_EQ(text.size(), 53u);
    const std::string framed = FrameClientText(text);
    ASSERT_EQ(framed.size(), 57u);
    // 0x39 is 57: the 53 bytes of text plus the four of the length itself. The explicit size 4 is
    // needed because a string built from the literal alone would end at its first zero byte.
    EXPECT_EQ(framed.substr(0, 4), std::string("\x00\x00\x00\x39", 4));
    EXPECT_EQ(framed.substr(4), text);
}

TEST(ChatProtocol, ClientTextsListTheirMembersInOrder) {
    // The level is passed as a number but travels as quoted text, so 3 becomes "3".
    EXPECT_EQ(LoginText("s1", "u1", "Ann", 3, "cn"),
              R"({"c":"chat", "a":"login", "server_id":"s1", "user_id":"u1", "user_name":"Ann", "user_vip_level":"3", "country_id":"cn"})");
    // Empty arguments keep their members as empty strings; no member is dropped. A negative level
    // keeps its sign.
    EXPECT_EQ(LoginText("", "", "", -12, ""),
              R"({"c":"chat", "a":"login", "server_id":"", "user_id":"", "user_name":"", "user_vip_level":"-12", "country_id":""})");
    EXPECT_EQ(GroupMessageText("g1", "hi", "x"),
              R"({"c":"chat", "a":"SendToGroup", "group":"g1", "message":{"text":"hi", "extra_data":"x"}})");
    EXPECT_EQ(FriendMessageText("s1", "f9", "hey", ""),
              R"({"c":"chat", "a":"SendToFriend", "server_id":"s1", "friend_id":"f9", "message":{"text":"hey", "extra_data":""}})");
    EXPECT_EQ(JoinGroupText("g1"), R"({"c":"chat", "a":"JoinGroup", "group":"g1"})");
    EXPECT_EQ(LeaveGroupText("g1"), R"({"c":"chat", "a":"leaveGroup", "group":"g1"})");
}

TEST(ChatProtocol, FramedClientTextsCountTheLengthFieldToo) {
    const std::string text(300, 'a');
    const std::string framed = FrameClientText(text);
    // 300 + 4 = 304 = 0x130, so the length spills into the third byte. This catches a writer that
    // fills in only the lowest byte.
    EXPECT_EQ(framed.substr(0, 4), std::string("\x00\x00\x01\x30", 4));  // 304
}

// ---- the escape table ----

TEST(ChatJsonWriter, EscapeTable) {
    // Each row pairs input bytes with the quoted JSON expected for them. The literal after \xff is
    // split because b is a hex digit and would be read as part of the escape. The NUL row uses a
    // sized string, since a plain literal would be empty. A truncated sequence gives one U+FFFD
    // for its two bytes, but the encoded surrogate gives three, one for each byte.
    const std::pair<std::string, std::string> table[] = {
        {"\"", R"("\"")"},
        {"\\", R"("\\")"},
        {"\b", R"("\b")"},
        {"\t", R"("\t")"},
        {"\n", R"("\n")"},
        {"\f", R"("\f")"},
        {"\r", R"("\r")"},
        {std::string(1, '\0'), R"("\u0000")"},
        {"\x01", R"("\u0001")"},
        {"\x0b", R"("\u000b")"},
        {"\x1f", R"("\u001f")"},
        {"/", R"("/")"},
        {"\x7f", "\"\x7f\""},
        {" ~", R"(" ~")"},
        {"\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80", "\"\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\""},  // é 中 😀 unchanged
        {"a\xff" "b", "\"a\xef\xbf\xbd" "b\""},                                           // malformed: U+FFFD
        {"\xe4\xb8", "\"\xef\xbf\xbd\""},                                                  // truncated sequence: one
        {"\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},                      // an encoded surrogate
    };
    for (const auto& [in, out] : table) {
        std::string written;
        ChatJsonObject::WriteString(in, written);
        EXPECT_EQ(written, out) << "input bytes: " << in.size();
    }
}

TEST(ChatJsonWriter, EveryControlCharacterIsEscaped) {
    for (int c = 0; c < 0x20; ++c) {
        std::string written;
        ChatJsonObject::WriteString(std::string(1, char(c)), written);
        // Looks only for raw bytes below 0x20 in the output, whichever escape was chosen. The cast
        // compares byte values even where char is signed.
        for (char w : written) EXPECT_GE(static_cast<unsigned char>(w), 0x20) << "control " << c;
    }
}

TEST(ChatJsonWriter, KeysAreEscapedAndNestedObjectsFollowTheSameRule) {
    ChatJsonObject inner;
    inner.Add("k\"", "v\n");
    ChatJsonObject o;
    // Add returns the object so that calls can be chained. The inner object is moved in and must
    // not be used afterwards.
    o.Add("a", "1").Add("b", std::move(inner)).Add("c", "");
    EXPECT_EQ(o.Write(), R"({"a":"1", "b":{"k\"":"v\n"}, "c":""})");
    EXPECT_EQ(ChatJsonObject().Write(), "{}");
}

TEST(ChatJsonWriter, SanitizeKeepsValidTextAndReplacesMalformedParts) {
    EXPECT_EQ(SanitizeUtf8("plain \xc3\xa9"), "plain \xc3\xa9");
    // 0x80 is a continuation byte with no lead byte before it. It alone is replaced, and the valid
    // x after it survives.
    EXPECT_EQ(SanitizeUtf8("\x80x"), "\xef\xbf\xbdx");
    EXPECT_EQ(SanitizeUtf8(""), "");
}

// ---- the frame reader ----

namespace {

// The two buffers are declared before the reader because members are initialised in declaration
// order and the reader is built from them.
struct Reader {
    std::array<uint8_t, 4> head{};
    // Sized to the largest accepted body, so a frame at the limit still fits.
    std::vector<uint8_t> body = std::vector<uint8_t>(ChatManager::s_MessageMaxBodyLength);
    ChatFrameReader reader{head, body};
    std::vector<std::string> texts;
    bool error = false;

    // Feeds bytes in reads of at most chunk bytes, each asking for what is missing.
    void Feed(const std::vector<uint8_t>& bytes, size_t chunk = 1 << 20) {
        size_t at = 0;
        while (at < bytes.size() && !error) {
            auto want = reader.Want();
            // Taking the smallest of the three keeps the copy inside the space the reader offered.
            // With a chunk of 3, a frame holding "hello" arrives as 3 and 1 header bytes, then 3
            // and 2 body bytes.
            const size_t n = std::min({want.size(), chunk, bytes.size() - at});
            std::copy_n(bytes.begin() + at, n, want.begin());
            at += n;
            switch (reader.Advance(n)) {
                case ChatFrameReader::Step::Message:
                    // The body is copied into a string first, because Consume zeroes the buffer it
                    // lies in.
                    texts.emplace_back(reader.Body());
                    reader.Consume();
                    break;
                // Ends the loop, so the bytes after a bad length are never offered to the reader.
                case ChatFrameReader::Step::ProtocolError: error = true; break;
                case ChatFrameReader::Step::NeedMore: break;
            }
        }
    }
};

// The length is written as given and not compared with the body, so a test can announce a size the
// body does not have. Unlike the client's framing, a server length leaves out its own four bytes:
// "hello" is announced as 5.
std::vector<uint8_t> Frame(uint32_t length, std::string_view body) {
    // Sized once and copied into: GCC 12 warns (-Warray-bounds) about a false overflow
    // when a four-byte vector is grown by insert in optimised builds.
    std::vector<uint8_t> out(4 + body.size());
    out[0] = uint8_t(length >> 24);
    out[1] = uint8_t(length >> 16);
    out[2] = uint8_t(length >> 8);
    out[3] = uint8_t(length);
    std::copy(body.begin(), body.end(), out.begin() + 4);
    return out;
}

}  // namespace

TEST(ChatFrameReader, ALengthOfFiveReadsExactlyFiveBytes) {
    Reader r;
    auto bytes = Frame(5, "hello");
    auto next = Frame(2, "ok");
    // The second frame follows directly. A reader that took even one byte too many would eat into
    // its length and lose "ok".
    bytes.insert(bytes.end(), next.begin(), next.end());
    r.Feed(bytes);
    EXPECT_EQ(r.texts, (std::vector<std::string>{"hello", "ok"}));
    EXPECT_FALSE(r.error);
}

TEST(ChatFrameReader, ReadsOfAnySizeGiveTheSameMessages) {
    std::vector<uint8_t> bytes;
    for (const char* t : {"a", "", "longer text", "{\"type\":100}"}) {
        auto f = Frame(uint32_t(std::strlen(t)), t);
        bytes.insert(bytes.end(), f.begin(), f.end());
    }
    // Chunks of 1, 2 and 3 split the header in different places. A chunk of 5 takes the header
    // whole, since Want stops at four bytes, and splits "longer text" into 5, 5 and 1. The empty
    // body must still come out as a message of its own.
    for (size_t chunk : {1u, 2u, 3u, 5u, 64u}) {
        Reader r;
        r.Feed(bytes, chunk);
        EXPECT_EQ(r.texts, (std::vector<std::string>{"a", "", "longer text", "{\"type\":100}"})) << chunk;
    }
}

TEST(ChatFrameReader, NegativeOrOversizedLengthsAreProtocolErrorsAndReadNothing) {
    // The first two values are negative when read as a signed 32-bit number; the third is one past
    // the limit.
    for (uint32_t length : {0x80000000u, 0xFFFFFFFFu, uint32_t(ChatManager::s_MessageMaxBodyLength + 1)}) {
        Reader r;
        r.Feed(Frame(length, "xyz"));
        EXPECT_TRUE(r.error) << length;
        // After an error the reader offers no space, so nothing more can be read until Reset makes
        // it ask for a four-byte header again.
        EXPECT_TRUE(r.reader.Want().empty());
        EXPECT_EQ(r.body[0], 0);  // nothing was read into the body
        r.reader.Reset();
        EXPECT_FALSE(r.reader.InError());
        EXPECT_EQ(r.reader.Want().size(), 4u);
    }
    // The limit itself is allowed: a body of exactly the maximum length arrives whole, in reads of
    // up to 65536 bytes.
    Reader full;
    const std::string max(ChatManager::s_MessageMaxBodyLength, 'm');
    full.Feed(Frame(uint32_t(max.size()), max), 65536);
    ASSERT_EQ(full.texts.size(), 1u);
    EXPECT_EQ(full.texts[0].size(), max.size());
    EXPECT_FALSE(full.error);
}

TEST(ChatFrameReader, ConsumeZeroesTheBytesUsed) {
    Reader r;
    // Feed already calls Consume once the message is complete, so the buffers are inspected after
    // clearing.
    r.Feed(Frame(3, "abc"));
    EXPECT_EQ(r.body[0], 0);
    EXPECT_EQ(r.body[2], 0);
    // This byte held the length 3, so the header is wiped along with the body.
    EXPECT_EQ(r.head[3], 0);
}

// ---- reading server messages ----

TEST(ChatProtocol, TypeIsReadAsTextAndConverted) {
    EXPECT_EQ(ParseServerMessage(R"({"type":204,"data":{}})").type, 204);
    EXPECT_EQ(ParseServerMessage(R"({"type":"205","data":{}})").type, 205);
    // Spaces around the digits are tolerated.
    EXPECT_EQ(ParseServerMessage(R"({"type":" 201 ","data":{}})").type, 201);
    EXPECT_EQ(ParseServerMessage(R"({"type":"abc","data":{}})").type, 0);
    // A fraction is not cut down to 2; it counts as no number at all.
    EXPECT_EQ(ParseServerMessage(R"({"type":2.5,"data":{}})").type, 0);
    EXPECT_EQ(ParseServerMessage(R"({"type":true,"data":{}})").type, 0);
    // Too large for 32 bits, and the result is 0 rather than a wrapped or clamped value.
    EXPECT_EQ(ParseServerMessage(R"({"type":99999999999,"data":{}})").type, 0);
    EXPECT_EQ(ParseServerMessage(R"({"data":{}})").type, 0);
    // hasData tells whether the member is present, so an explicit null counts. Readers of data
    // must therefore cope with values that are not objects.
    EXPECT_TRUE(ParseServerMessage(R"({"type":100,"data":null})").hasData);
    EXPECT_FALSE(ParseServerMessage(R"({"type":100})").hasData);
    EXPECT_FALSE(ParseServerMessage("not json").isObject);
    // Valid JSON, but an array at the top level is refused just like unparsable text.
    EXPECT_FALSE(ParseServerMessage("[1,2]").isObject);
    EXPECT_FALSE(ParseServerMessage("").isObject);
}

TEST(ChatProtocol, MessageInfoIsReadFromData) {
    // user_level is a JSON number and vip_level a quoted one; both must end up as integers.
    const auto m = ParseServerMessage(R"({"type":204,"data":{
        "send_user_info":{"server_id":"s2","user_id":"u7","user_name":"Bo","user_level":12,"vip_level":"4",
                          "avatar":"a.png","extra_info":"e","client_id":"c1","country_id":"jp"},
        "group_id":"g5","time":1700000000,"message":{"text":"hello","extra_data":"x"},"friend_id":"f3"}})");
    ASSERT_TRUE(m.hasData);
    const MessageInfo info = ReadMessageInfo(m.data);
    EXPECT_EQ(info.mSenderInfo.ServerId, "s2");
    EXPECT_EQ(info.mSenderInfo.UserId, "u7");
    EXPECT_EQ(info.mSenderInfo.UserName, "Bo");
    EXPECT_EQ(info.mSenderInfo.UserLevel, 12);
    EXPECT_EQ(info.mSenderInfo.VipLevel, 4);
    EXPECT_EQ(info.mSenderInfo.Avatar, "a.png");
    EXPECT_EQ(info.mSenderInfo.ExtraInfo, "e");
    EXPECT_EQ(info.mSenderInfo.ClientId, "c1");
    EXPECT_EQ(info.mSenderInfo.CountryId, "jp");
    EXPECT_EQ(info.ChannelId, "g5");
    EXPECT_EQ(info.Date, 1700000000);
    EXPECT_EQ(info.getData(), 1700000000);
    EXPECT_EQ(info.TextMessage, "hello");
    EXPECT_EQ(info.ExtraData, "x");
    EXPECT_EQ(info.ReceiverId, "f3");
    EXPECT_EQ(info.getMessageType(), MessageType::Text);
}

TEST(ChatProtocol, MissingTextsAreNilAndMissingOrBadNumbersZero) {
    // Each member here is missing or has the wrong type, and one bad member must not stop the
    // others from being read.
    const auto m = ParseServerMessage(R"({"type":205,"data":{"send_user_info":{"user_id":42,"user_level":1.5,"vip_level":"x"},
        "time":null,"message":"not an object","group_id":{}}})");
    const MessageInfo info = ReadMessageInfo(m.data);
    EXPECT_EQ(info.mSenderInfo.UserId, "42");  // a number's text
    EXPECT_FALSE(info.mSenderInfo.ServerId.has_value());
    EXPECT_EQ(info.mSenderInfo.UserLevel, 0);
    EXPECT_EQ(info.mSenderInfo.VipLevel, 0);
    EXPECT_EQ(info.Date, 0);
    EXPECT_FALSE(info.TextMessage.has_value());
    EXPECT_FALSE(info.ChannelId.has_value());
    EXPECT_FALSE(info.ReceiverId.has_value());
    // data that is no object at all
    const MessageInfo none = ReadMessageInfo(nlohmann::json("text"));
    EXPECT_EQ(none, MessageInfo{});
    // The client's group id comes first in ChannelTarget and the server's second; swapping them
    // would still compile, as both are texts.
    EXPECT_EQ(ReadChannelTarget(nlohmann::json::parse(R"({"client_group_id":"c","group_id":"g"})")), ChannelTarget("c", "g"));
    EXPECT_EQ(ReadChannelTarget(nlohmann::json::array()), ChannelTarget());
}
