#pragma once
// The chat server's protocol: framing, the client's requests and the reading of the
// server's messages. Pure functions and a framing state machine, shared by the chat
// client's threads, its fuzz target and its tests.
//
// Wire format: a 32-bit big-endian length, then a UTF-8 JSON text.
//  - client to server: the length counts the 4 length bytes and the text;
//  - server to client: the length counts the text only; 0 carries no text.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "net/chat/ChatRecords.h"

namespace BX::Chat {

// The received "type" values; only 100, 200, 201, 204 and 205 are acted on.
enum class EMessageProtocol : int {
    HeartBeat = 10,
    Connect = 100,
    Login = 200,
    JoinGroup = 201,
    LeaveGroup = 202,
    SendMessage = 203,
    Message = 204,
    FriendMessage = 205,
};

// Reads the server's stream into a 4-byte head buffer and a body buffer owned by the
// caller: the caller reads into Want() (the bytes still missing of the head or of the
// body, never more) and reports with Advance how many arrived. A length that is
// negative or larger than the body buffer is a protocol error: nothing is read into the
// buffer, and the reader stays in error until Reset.
class ChatFrameReader {
public:
    static constexpr int kHeadLength = 4;

    enum class Step { NeedMore, Message, ProtocolError };

    // head: at least 4 bytes; body: the largest body accepted.
    ChatFrameReader(std::span<uint8_t> head, std::span<uint8_t> body);

    // Where the next bytes go; empty after a Message (until Consume) or an error.
    std::span<uint8_t> Want();
    // n bytes (at most Want().size()) were written at Want().
    Step Advance(size_t n);
    // The body of the message just completed (valid until Consume).
    std::string_view Body() const;
    // Zeroes the body bytes used and the head, and starts on the next head.
    void Consume();
    // Zeroes the bytes used and starts on a head, leaving an error.
    void Reset();

    // The length of the current or last head, as a signed 32-bit value.
    int32_t AnnouncedLength() const { return length_; }
    bool InError() const { return error_; }

private:
    std::span<uint8_t> head_;
    std::span<uint8_t> body_;
    size_t headGot_ = 0;
    size_t bodyGot_ = 0;
    int32_t length_ = 0;
    bool inBody_ = false;
    bool complete_ = false;
    bool error_ = false;
};

// ---- client requests (JSON texts, without the length field) ----
std::string HeartbeatText();
std::string LoginText(std::string_view serverId, std::string_view userId, std::string_view userName, int32_t vipLevel,
                      std::string_view countryId);
std::string GroupMessageText(std::string_view group, std::string_view text, std::string_view extraData);
std::string FriendMessageText(std::string_view serverId, std::string_view friendId, std::string_view text,
                              std::string_view extraData);
std::string JoinGroupText(std::string_view group);
std::string LeaveGroupText(std::string_view group);

// The whole client message: 4 + text bytes, big-endian, then the text.
std::string FrameClientText(std::string_view text);

// ---- server messages ----
struct ServerMessage {
    bool isObject = false;  // the text parsed as a JSON object
    int32_t type = 0;       // "type" read as text and converted; 0 when that fails
    bool hasData = false;   // a "data" member is present
    nlohmann::json data;    // that member
};

// Parses one received text; never throws.
ServerMessage ParseServerMessage(std::string_view text);

// The text form of a member: a string unchanged, an integer in decimal, another number
// as its JSON text, a boolean as "True" or "False"; nil for null, objects, arrays and a
// missing member.
ChatText MemberText(const nlohmann::json& object, std::string_view key);
// A member as a 32-bit integer (an integer, or a text holding one); 0 otherwise.
int32_t MemberInt(const nlohmann::json& object, std::string_view key);

ChannelTarget ReadChannelTarget(const nlohmann::json& data);
MessageInfo ReadMessageInfo(const nlohmann::json& data);

}  // namespace BX::Chat
