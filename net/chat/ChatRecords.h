#pragma once
// The records the chat client hands to the scripts (all members public, readable and
// writable by the scripts). A text member the server did not send is nil
// (std::nullopt); a number member it did not send, or sent as no integer, is 0.
#include <cstdint>
#include <optional>
#include <string>

namespace BX::Chat {

using ChatText = std::optional<std::string>;

enum class MessageType : int { Text = 0, Voice = 1, Custom = 2 };

// A group the player joined: the client's id for it and the server's.
struct ChannelTarget {
    ChatText client_group_id;
    ChatText server_group_id;

    ChannelTarget() = default;
    ChannelTarget(ChatText clientGroupId, ChatText serverGroupId)
        : client_group_id(std::move(clientGroupId)), server_group_id(std::move(serverGroupId)) {}
    bool operator==(const ChannelTarget&) const = default;
};

struct MessageSenderInfo {
    ChatText ServerId;
    ChatText UserId;
    ChatText UserName;
    int32_t UserLevel = 0;
    int32_t VipLevel = 0;
    ChatText Avatar;
    ChatText ExtraInfo;
    ChatText ClientId;
    ChatText CountryId;
    bool operator==(const MessageSenderInfo&) const = default;
};

// A group message (server type 204) or a friend message (205).
struct MessageInfo {
    MessageSenderInfo mSenderInfo;
    ChatText ChannelId;
    int32_t Date = 0;
    ChatText TextMessage;
    ChatText ExtraData;
    ChatText ReceiverId;

    const MessageSenderInfo& getSenderInfo() const { return mSenderInfo; }
    const ChatText& getChannelId() const { return ChannelId; }
    MessageType getMessageType() const { return MessageType::Text; }
    int32_t getData() const { return Date; }
    const ChatText& getTextMessage() const { return TextMessage; }
    bool operator==(const MessageInfo&) const = default;
};

}  // namespace BX::Chat
