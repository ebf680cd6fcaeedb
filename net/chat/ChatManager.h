#pragma once
// ChatManager: the client of the chat server, a TCP connection of its own carrying JSON
// texts behind a 4-byte big-endian length (ChatProtocol.h). The scripts log in with the
// server's host name and port and the player's identity, join and leave groups, send
// group and friend messages, and hear the server through four script functions. The
// client reconnects by itself when a send fails, the link goes down or a connection
// attempt takes longer than 5 s, logs in again after every reconnect (at the server's
// next type-100 message), and sends a heartbeat every 10 s.
//
// Entry points of the frame loop (main thread; the map state calls them):
//   ChatManager::GetInstance()->OnUpdate()        once per frame, after the script's Update
//   ChatManager::GetInstance()->OnGamePaused(b)   on application pause and resume
//
// Threads: everything but the receive thread runs on the main thread (the connect is
// judged by OnUpdate, so the completion never runs elsewhere). One receive thread per
// established connection reads the socket and pushes texts onto the message stack under
// the stack lock; it is stopped and joined before the next connection starts, so it never
// touches a later connection's socket, buffers or stack entries. The main thread takes
// one text per frame off the stack, the most recently received first, and handles it
// after releasing the lock.
//
// Beyond the plain protocol this client mends:
//  - a length field that is negative or above the 409600-byte body buffer is a protocol
//    error: nothing is read into the buffer, the link is marked down and the client
//    closes and reconnects;
//  - a read error or the end of the server's stream marks the link down at once (the
//    next tick closes and reconnects) instead of retrying a dead socket;
//  - a received text that is not a JSON object, or a script function that cannot be
//    called or fails, is logged and dropped; nothing is thrown into the frame;
//  - script functions run outside the stack lock, so a script may log out (or do
//    anything else) from a callback without deadlocking against the receive thread;
//  - the JSON writer escapes every control character (ChatJsonWriter.h);
//  - Logout empties the message stack, so texts of one login are not handed out after
//    the next;
//  - a connection attempt started at real time 0 still times out (the time-out tests a
//    start time of 0 or above, -1 meaning none);
//  - the message stack holds at most s_MessageStackCapacity texts: a text received while
//    it is full drops the oldest one, counted (DroppedMessageCount) and logged at the next
//    tick, so a flood from the server (or a client not ticked) cannot grow memory without
//    end. The newest texts, the ones handed out first, are kept.
//
// Delivery order is the protocol's: newest first, one text per frame. Nothing in the
// client relies on arrival order (the server's answers are strict request-response:
// the login answer follows the login request that only the type-100 message triggers),
// and group messages carry their "time" for ordering by the scripts.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/singleton/Singleton.h"
#include "foundation/text/NullableText.h"
#include "net/chat/ChatProtocol.h"
#include "net/chat/ChatRecords.h"
#include "platform/net/SocketAddress.h"
#include "platform/script/ScriptFunction.h"

namespace engine::net {
class StreamSocket;
}

namespace BX::Chat {

enum class EUserStatus : int { Login = 0, Logout = 1 };
enum class EConnectStatus : int { Connected = 0, Connecting = 1, Disconnected = 2 };

class ChatManager : public Singleton<ChatManager> {
public:
    static constexpr int s_MessageHeaderLength = 4;
    static constexpr int s_MessageMaxBodyLength = 409600;
    static constexpr int s_ReceiveThreadSleepTime = 200;  // ms
    static constexpr float s_HeartbeatInterval = 10.0f;   // s
    static constexpr float s_ConnectServerTimeout = 5.0f; // s
    static constexpr float s_ResumeHeartbeatDelay = 0.5f; // s
    // Received texts kept for the ticks; one more drops the oldest.
    static constexpr size_t s_MessageStackCapacity = 256;
    // The longest text a send accepts: the send buffer less the length field.
    static constexpr int s_MaxSendTextLength = s_MessageMaxBodyLength - s_MessageHeaderLength;

    // ---- script functions (script-visible fields) ----
    ScriptFunctionRef mLoginCallBack;             // type 200: the received text
    ScriptFunctionRef mJoinGroupCallBack;         // type 201: a ChannelTarget
    ScriptFunctionRef mReceiveMessageCallBack;    // type 204: a MessageInfo
    ScriptFunctionRef mReceiveMsgFriendCallBack;  // type 205: a MessageInfo

    ChatManager();
    ~ChatManager() override;

    // ---- scripts ----
    // Logs the player in: resolves domain (a failure does nothing and reports nothing),
    // then connects at the next tick. Ignored while logged in. A nil identity text is an
    // error to the caller (std::invalid_argument) and changes nothing.
    void Login(Text::NullableText domain, int port, Text::NullableText server_id, Text::NullableText user_id,
               Text::NullableText user_name, int user_vip_Level, Text::NullableText country_id);
    // Logs out, ends the connection and empties the message stack.
    void Logout();
    void SetLoginCallLuaCallback(ScriptFunctionRef f) { mLoginCallBack = std::move(f); }
    void SetJoinCallLuaCallback(ScriptFunctionRef f) { mJoinGroupCallBack = std::move(f); }
    void SetReceiveCallLuaCallback(ScriptFunctionRef f) { mReceiveMessageCallBack = std::move(f); }
    void SetReceiveMsgFriendCallBack(ScriptFunctionRef f) { mReceiveMsgFriendCallBack = std::move(f); }
    // The sends: dropped silently while not connected. A nil text is an error to the
    // caller (std::invalid_argument), a text longer than s_MaxSendTextLength bytes too
    // (std::length_error); nothing is sent then and the link is unchanged.
    void SendMessageToGroup(Text::NullableText group_id, Text::NullableText text_message, Text::NullableText extra_data);
    void SendMessageToFriend(Text::NullableText server_id, Text::NullableText friend_id, Text::NullableText text_message,
                             Text::NullableText extra_data);
    void JoinGroup(Text::NullableText group_id);
    void LeaveGroup(Text::NullableText group_id);
    // LeaveGroup(oldCityId) when it is not nil or empty, then JoinGroup(newCityID) when
    // that is not nil or empty.
    void ChangeLeagueRoom(Text::NullableText newCityID, Text::NullableText oldCityId);

    // ---- boot component (main thread) ----
    void OnUpdate();
    void OnGamePaused(bool pause);

    // ---- internal (public for the tests and the fuzz target) ----
    // Handles one received text: parse, drop without "data", dispatch. Never throws.
    void OnReceiveMessage(const std::string& message);
    // When logged in: ends the connection (nothing calls it at quit).
    void OnGameQuit();

    // ---- observers ----
    EUserStatus UserStatus() const { return m_UserStatus.load(); }
    EConnectStatus ConnectedStatus() const { return m_ConnectedStatus.load(); }
    bool ShouldConnectServer() const { return m_ShouldConnectServer; }
    float NextHeartbeatTime() const { return m_NextHeartbeatTime; }
    size_t PendingMessageCount() const;
    // Received texts dropped because the message stack was full, since creation.
    uint64_t DroppedMessageCount() const { return mDroppedMessages.load(); }
    bool HasReceiveThread() const { return m_ReceiveMessageThread != nullptr; }
    // Connection attempts started since creation.
    uint64_t ConnectAttempts() const { return mConnectAttempts; }
    // The prebuilt heartbeat message (length field and text).
    static const std::string& HeartBeatPackage();

    // The singleton base's hooks: Init resets everything and builds the heartbeat;
    // UnInit ends the connection.
    void Init() override;
    void UnInit() override;

private:
    struct ReceiveThread;
    struct LoginValues {
        std::string serverId, userId, userName, countryId;
        int32_t vipLevel = 0;
    };

    void ConnectServer();
    void OnConnectCompleted();
    void AbortCurrentConnected();
    void SendMessage(const std::string& jsonText);
    void SendBytes(std::string_view bytes);
    void SendHeartBeat();
    void OnSendMessageFailed();
    void ReceiveMessageThread(ReceiveThread& self);
    bool IsDisconnected(const ReceiveThread& self) const;
    // fn is taken by value: the script may replace the field while its function runs.
    void Dispatch(ScriptFunctionRef fn, int32_t type, const ScriptValue& arg);
    static float Now();

    std::atomic<EUserStatus> m_UserStatus{EUserStatus::Logout};
    std::atomic<EConnectStatus> m_ConnectedStatus{EConnectStatus::Disconnected};
    std::optional<engine::net::SocketAddress> m_ServerAddress;
    std::shared_ptr<engine::net::StreamSocket> m_ClientSocket;
    bool m_ShouldConnectServer = false;
    float m_NextHeartbeatTime = -1;
    float m_LastConnectServerTime = -1;
    std::unique_ptr<ReceiveThread> m_ReceiveMessageThread;
    std::deque<std::string> m_MessageStack;  // guarded by s_LockObject; the back is the newest
    std::function<void()> m_ConnectedCallBack;

    bool mConnectFailed = false;           // the current attempt failed: wait for its time-out
    std::atomic<bool> mLinkDown{false};    // set by the receive thread; the next tick reconnects
    uint64_t mConnectAttempts = 0;
    std::atomic<uint64_t> mDroppedMessages{0};  // counted by the receive thread
    uint64_t mDroppedLogged = 0;                // what the main thread has logged of them

    static std::mutex s_LockObject;
};

}  // namespace BX::Chat
