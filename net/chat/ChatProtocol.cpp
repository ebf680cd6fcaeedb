/*
 * Turns the server's byte stream into message bodies, builds the client's JSON requests with their
 * length field, and reads received JSON into records for the scripts. On the receiving side the
 * caller fills the span from Want, reports the count to Advance, and on a Message step takes Body
 * and then calls Consume. That text goes through ParseServerMessage, whose data member feeds
 * ReadChannelTarget or ReadMessageInfo. These readers share a few lookup helpers that turn missing
 * or mistyped members into nil or 0 instead of failing.
 */
#include "net/chat/ChatProtocol.h"

#include <algorithm>
#include <cstring>

#include "foundation/text/IntParse.h"
#include "net/chat/ChatJsonWriter.h"

namespace BX::Chat {

// ---- framing ----

ChatFrameReader::ChatFrameReader(std::span<uint8_t> head, std::span<uint8_t> body) : head_(head.first(kHeadLength)), body_(body) {}

std::span<uint8_t> ChatFrameReader::Want() {
    if (error_ || complete_) return {};
    if (!inBody_) return head_.subspan(headGot_);
    return body_.subspan(bodyGot_, static_cast<size_t>(length_) - bodyGot_);
}

// Counts the reported bytes towards the head until all 4 are there, then towards the body. A head
// may arrive in pieces: 3 bytes give NeedMore, and one more decodes the length. After a Message or
// an error further calls change nothing and repeat that result.
ChatFrameReader::Step ChatFrameReader::Advance(size_t n) {
    if (error_) return Step::ProtocolError;
    if (complete_) return Step::Message;
    if (!inBody_) {
        headGot_ = std::min<size_t>(kHeadLength, headGot_ + n);
        if (headGot_ < static_cast<size_t>(kHeadLength)) return Step::NeedMore;
        // Widening each byte to 32 bits before shifting keeps the top byte out of signed
        // arithmetic. Head bytes 00 00 01 02 give 258; FF FF FF FF gives -1 after the cast and is
        // refused below.
        const uint32_t raw = (uint32_t(head_[0]) << 24) | (uint32_t(head_[1]) << 16) | (uint32_t(head_[2]) << 8) | uint32_t(head_[3]);
        length_ = static_cast<int32_t>(raw);
        if (length_ < 0 || static_cast<size_t>(length_) > body_.size()) {
            error_ = true;
            return Step::ProtocolError;
        }
        bodyGot_ = 0;
        // An empty body must complete here: Want would otherwise offer an empty span, leaving the
        // caller nothing to read and so no way to finish the message.
        if (length_ == 0) {
            complete_ = true;
            return Step::Message;
        }
        inBody_ = true;
        return Step::NeedMore;
    }
    bodyGot_ = std::min<size_t>(static_cast<size_t>(length_), bodyGot_ + n);
    if (bodyGot_ < static_cast<size_t>(length_)) return Step::NeedMore;
    complete_ = true;
    return Step::Message;
}

std::string_view ChatFrameReader::Body() const {
    if (!complete_) return {};
    return std::string_view(reinterpret_cast<const char*>(body_.data()), bodyGot_);
}

void ChatFrameReader::Consume() {
    // Clears only what this message filled, so the cost follows its size and not the buffer's. A
    // view obtained from Body shows zeros afterwards, so copy the text first.
    if (bodyGot_ > 0) std::memset(body_.data(), 0, bodyGot_);
    std::memset(head_.data(), 0, head_.size());
    headGot_ = 0;
    bodyGot_ = 0;
    inBody_ = false;
    complete_ = false;
}

// Consume leaves error_ and length_ alone, so a reader in error resumes only through here.
void ChatFrameReader::Reset() {
    Consume();
    error_ = false;
    length_ = 0;
}

// ---- client requests ----

namespace {

ChatJsonObject Request(std::string_view action) {
    ChatJsonObject o;
    o.Add("c", "chat").Add("a", action);
    return o;
}

ChatJsonObject MessageBody(std::string_view text, std::string_view extraData) {
    ChatJsonObject m;
    m.Add("text", text).Add("extra_data", extraData);
    return m;
}

}  // namespace

std::string HeartbeatText() { return Request("sendHeartbeatData").Add("message", "ok").Write(); }

std::string LoginText(std::string_view serverId, std::string_view userId, std::string_view userName, int32_t vipLevel,
                      std::string_view countryId) {
    return Request("login")
        .Add("server_id", serverId)
        .Add("user_id", userId)
        .Add("user_name", userName)
        .Add("user_vip_level", std::to_string(vipLevel))
        .Add("country_id", countryId)
        .Write();
}

std::string GroupMessageText(std::string_view group, std::string_view text, std::string_view extraData) {
    return Request("SendToGroup").Add("group", group).Add("message", MessageBody(text, extraData)).Write();
}

std::string FriendMessageText(std::string_view serverId, std::string_view friendId, std::string_view text,
                              std::string_view extraData) {
    return Request("SendToFriend")
        .Add("server_id", serverId)
        .Add("friend_id", friendId)
        .Add("message", MessageBody(text, extraData))
        .Write();
}

std::string JoinGroupText(std::string_view group) { return Request("JoinGroup").Add("group", group).Write(); }

std::string LeaveGroupText(std::string_view group) { return Request("leaveGroup").Add("group", group).Write(); }

std::string FrameClientText(std::string_view text) {
    // Unlike the server's length, this one includes its own 4 bytes: a 2-byte text is sent as 00
    // 00 00 06 and then the text.
    const uint32_t n = static_cast<uint32_t>(text.size() + 4);
    std::string out;
    out.reserve(n);
    out.push_back(static_cast<char>(n >> 24));
    out.push_back(static_cast<char>(n >> 16));
    out.push_back(static_cast<char>(n >> 8));
    out.push_back(static_cast<char>(n));
    out.append(text);
    return out;
}

// ---- server messages ----

namespace {

ChatText TextOf(const nlohmann::json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return v.dump();
    if (v.is_number_float()) return v.dump();
    if (v.is_boolean()) return std::string(v.get<bool>() ? "True" : "False");
    return std::nullopt;
}

int32_t IntOf(const ChatText& text) {
    int32_t value = 0;
    if (!text || !Text::IntParse::TryParseInt32(*text, value)) return 0;
    return value;
}

// The result points into object and lives no longer than it does. Accepting a non-object lets
// callers look up members of a null value or of a wrongly typed one.
const nlohmann::json* Member(const nlohmann::json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

}  // namespace

ServerMessage ParseServerMessage(std::string_view text) {
    ServerMessage m;
    // With exceptions off, malformed text yields a discarded value, which the next line turns into
    // a result with isObject false.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) return m;
    m.isObject = true;
    // Going through text makes 200 and "200" select the same type.
    if (const nlohmann::json* type = Member(doc, "type")) m.type = IntOf(TextOf(*type));
    if (auto it = doc.find("data"); it != doc.end()) {
        // A "data" member that is null still counts as present.
        m.hasData = true;
        m.data = std::move(*it);
    }
    return m;
}

ChatText MemberText(const nlohmann::json& object, std::string_view key) {
    const nlohmann::json* v = Member(object, key);
    return v ? TextOf(*v) : std::nullopt;
}

int32_t MemberInt(const nlohmann::json& object, std::string_view key) {
    const nlohmann::json* v = Member(object, key);
    if (!v) return 0;
    // Refused before the text conversion, so the outcome for fractions and booleans doesn't depend
    // on how the integer parser treats their text.
    if (v->is_number_float() || v->is_boolean()) return 0;
    return IntOf(TextOf(*v));
}

ChannelTarget ReadChannelTarget(const nlohmann::json& data) {
    return ChannelTarget(MemberText(data, "client_group_id"), MemberText(data, "group_id"));
}

MessageInfo ReadMessageInfo(const nlohmann::json& data) {
    MessageInfo info;
    static const nlohmann::json kNone;
    const nlohmann::json* sender = Member(data, "send_user_info");
    const nlohmann::json& s = sender ? *sender : kNone;
    info.mSenderInfo.ServerId = MemberText(s, "server_id");
    info.mSenderInfo.UserId = MemberText(s, "user_id");
    info.mSenderInfo.UserName = MemberText(s, "user_name");
    info.mSenderInfo.UserLevel = MemberInt(s, "user_level");
    info.mSenderInfo.VipLevel = MemberInt(s, "vip_level");
    info.mSenderInfo.Avatar = MemberText(s, "avatar");
    info.mSenderInfo.ExtraInfo = MemberText(s, "extra_info");
    info.mSenderInfo.ClientId = MemberText(s, "client_id");
    info.mSenderInfo.CountryId = MemberText(s, "country_id");
    info.ChannelId = MemberText(data, "group_id");
    info.Date = MemberInt(data, "time");
    const nlohmann::json* message = Member(data, "message");
    const nlohmann::json& m = message ? *message : kNone;
    info.TextMessage = MemberText(m, "text");
    info.ExtraData = MemberText(m, "extra_data");
    info.ReceiverId = MemberText(data, "friend_id");
    return info;
}

}  // namespace BX::Chat
