/*
 * Keeps one framed TCP connection to the chat server and passes its messages to script callbacks.
 * Login only records the address and the wish to connect; OnUpdate then drives the connection from
 * Disconnected through Connecting to Connected, and starts again after a failure. A receive thread
 * reads frames and puts their text on m_MessageStack under s_LockObject, and OnUpdate takes one
 * text per tick to OnReceiveMessage. The receive thread does not change the connection state
 * itself: it raises mLinkDown and the main thread reacts.
 */
#include "net/chat/ChatManager.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>

#include "foundation/debug/Debug.h"
#include "net/chat/ChatJsonWriter.h"
#include "platform/android/ThreadAttach.h"
#include "platform/engine/Engine.h"
#include "platform/net/Dns.h"
#include "platform/net/StreamSocket.h"

namespace BX::Chat {

using engine::net::ConnectProgress;
using engine::net::NetError;
using engine::net::StreamSocket;

// Guards m_MessageStack, which the receive thread fills and the main thread empties.
std::mutex ChatManager::s_LockObject;

namespace {

// The shared buffers, made once for the process and reused for every message. The two
// receive buffers belong to the one receive thread that runs at a time; the send buffer
// to the main thread.
std::array<uint8_t, ChatManager::s_MessageHeaderLength> s_ReceiveHeadBuffer{};
std::array<uint8_t, ChatManager::s_MessageMaxBodyLength> s_ReceiveBodyBuffer{};
std::array<uint8_t, ChatManager::s_MessageMaxBodyLength> s_SendMessageBuffer{};
// Framed once in Init, so a heartbeat goes straight to SendBytes without using
// s_SendMessageBuffer.
std::string s_HeartBeatPackage;

// A send stalled this long (no byte moving) fails, so a stuck server cannot hold the
// main thread for ever.
constexpr int kSendStallTimeoutMs = 5000;

// Rejects only null; an empty text passes.
void RequireText(const Text::NullableText& t, const char* what) {
    if (t.IsNull()) throw std::invalid_argument(std::string("[ChatManager] ") + what + " is nil");
}

bool IsNullOrEmpty(const Text::NullableText& t) { return t.IsNull() || t.View().empty(); }

// At most this many bytes of a text in a log line.
std::string Preview(std::string_view text) {
    constexpr size_t kMax = 120;
    return text.size() <= kMax ? std::string(text) : std::string(text.substr(0, kMax)) + "...";
}

}  // namespace

// The receive thread of one connection, with its socket and its stop flag.
struct ChatManager::ReceiveThread {
    std::shared_ptr<StreamSocket> socket;
    // Atomic because the receive loop also reads it without holding wakeLock.
    std::atomic<bool> stopped{false};
    std::mutex wakeLock;
    std::condition_variable wake;
    std::thread thread;

    // Sleeps up to ms, or until stopped; false once stopped.
    bool Sleep(int ms) {
        std::unique_lock<std::mutex> lock(wakeLock);
        // The predicate ignores spurious wake-ups and returns at once when Stop came before the
        // wait began.
        wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopped.load(); });
        return !stopped.load();
    }
    // Only signals the thread; the caller still has to join it.
    void Stop() {
        {
            // Setting the flag under the lock keeps it from changing between the sleeper's test
            // and its wait, where the notification would be lost.
            std::lock_guard<std::mutex> lock(wakeLock);
            stopped.store(true);
        }
        wake.notify_all();
        if (socket) socket->Shutdown();  // wakes a read in progress
    }
};

ChatManager::ChatManager() = default;

// The receive thread uses this object through a plain pointer, so it must be joined before the
// members go away.
ChatManager::~ChatManager() { AbortCurrentConnected(); }

const std::string& ChatManager::HeartBeatPackage() { return s_HeartBeatPackage; }

float ChatManager::Now() { return engine::Time::realtimeSinceStartup(); }

// Expects that no receive thread is running, because resetting the pointer here neither stops nor
// joins one.
void ChatManager::Init() {
    m_UserStatus.store(EUserStatus::Logout);
    m_ConnectedStatus.store(EConnectStatus::Disconnected);
    m_ShouldConnectServer = false;
    m_ServerAddress.reset();
    m_ClientSocket.reset();
    m_ReceiveMessageThread.reset();
    {
        std::lock_guard<std::mutex> lock(s_LockObject);
        m_MessageStack.clear();
    }
    mLoginCallBack = mJoinGroupCallBack = mReceiveMessageCallBack = mReceiveMsgFriendCallBack = nullptr;
    m_ConnectedCallBack = nullptr;
    // A negative time means that nothing is scheduled; OnUpdate tests for it before using either
    // value.
    m_NextHeartbeatTime = -1;
    m_LastConnectServerTime = -1;
    s_ReceiveHeadBuffer.fill(0);
    s_ReceiveBodyBuffer.fill(0);
    s_SendMessageBuffer.fill(0);
    s_HeartBeatPackage = FrameClientText(HeartbeatText());
}

void ChatManager::UnInit() { AbortCurrentConnected(); }

size_t ChatManager::PendingMessageCount() const {
    std::lock_guard<std::mutex> lock(s_LockObject);
    return m_MessageStack.size();
}

// ---- scripts ----

void ChatManager::Login(Text::NullableText domain, int port, Text::NullableText server_id, Text::NullableText user_id,
                        Text::NullableText user_name, int user_vip_Level, Text::NullableText country_id) {
    // These checks come before the status test, so a null argument throws even when the user is
    // already logged in. A null domain, by contrast, just ends the call.
    RequireText(server_id, "server_id");
    RequireText(user_id, "user_id");
    RequireText(user_name, "user_name");
    RequireText(country_id, "country_id");
    LoginValues values{std::string(server_id.View()), std::string(user_id.View()), std::string(user_name.View()),
                       std::string(country_id.View()), user_vip_Level};
    // A second login is ignored until Logout has set the status back.
    if (m_UserStatus.load() != EUserStatus::Logout) return;

    std::vector<engine::net::SocketAddress> addresses;
    if (domain.IsNull()) return;
    if (engine::net::Dns::Resolve(domain.View(), SOCK_STREAM, addresses) != NetError::None || addresses.empty()) return;
    if (port < 0 || port > 65535) {
        Debug::LogErrorFormat("[ChatManager] port {0} is out of range", port);
        return;
    }
    // Only the first resolved address is used, and reconnects reuse it without another lookup.
    engine::net::SocketAddress address = addresses.front();
    address.SetPort(static_cast<uint16_t>(port));
    m_ServerAddress = address;
    // The callback owns copies of the texts because it runs later, when the server's Connect
    // message arrives. It stays set, so the login is sent again after each reconnect that brings
    // such a message.
    m_ConnectedCallBack = [this, values = std::move(values)] {
        SendMessage(LoginText(values.serverId, values.userId, values.userName, values.vipLevel, values.countryId));
    };
    m_UserStatus.store(EUserStatus::Login);
    m_ConnectedStatus.store(EConnectStatus::Disconnected);
    // No connection is opened here; the next OnUpdate sees this flag in the Disconnected state and
    // starts the attempt.
    m_ShouldConnectServer = true;
}

void ChatManager::Logout() {
    m_UserStatus.store(EUserStatus::Logout);
    m_ConnectedStatus.store(EConnectStatus::Disconnected);
    m_ServerAddress.reset();
    // The thread is joined before the stack is cleared, so it cannot push a late message
    // afterwards. The lock is taken only after the join, since a thread waiting for it to push a
    // message could never finish.
    AbortCurrentConnected();
    std::lock_guard<std::mutex> lock(s_LockObject);
    m_MessageStack.clear();
}

void ChatManager::SendMessageToGroup(Text::NullableText group_id, Text::NullableText text_message,
                                     Text::NullableText extra_data) {
    RequireText(group_id, "group_id");
    RequireText(text_message, "text_message");
    RequireText(extra_data, "extra_data");
    SendMessage(GroupMessageText(group_id.View(), text_message.View(), extra_data.View()));
}

void ChatManager::SendMessageToFriend(Text::NullableText server_id, Text::NullableText friend_id,
                                      Text::NullableText text_message, Text::NullableText extra_data) {
    RequireText(server_id, "server_id");
    RequireText(friend_id, "friend_id");
    RequireText(text_message, "text_message");
    RequireText(extra_data, "extra_data");
    SendMessage(FriendMessageText(server_id.View(), friend_id.View(), text_message.View(), extra_data.View()));
}

void ChatManager::JoinGroup(Text::NullableText group_id) {
    RequireText(group_id, "group_id");
    SendMessage(JoinGroupText(group_id.View()));
}

void ChatManager::LeaveGroup(Text::NullableText group_id) {
    RequireText(group_id, "group_id");
    SendMessage(LeaveGroupText(group_id.View()));
}

void ChatManager::ChangeLeagueRoom(Text::NullableText newCityID, Text::NullableText oldCityId) {
    // Leaves the old room before joining the new one. An empty or null id skips its half, so an
    // empty newCityID with the old id "7" only leaves.
    if (!IsNullOrEmpty(oldCityId)) LeaveGroup(oldCityId);
    if (!IsNullOrEmpty(newCityID)) JoinGroup(newCityID);
}

// ---- the frame tick ----

void ChatManager::OnUpdate() {
    const float now = Now();
    if (m_UserStatus.load() == EUserStatus::Logout) return;
    switch (m_ConnectedStatus.load()) {
        case EConnectStatus::Disconnected:
            if (m_ShouldConnectServer) {
                // Cleared first so that one request leads to one attempt. The old thread and
                // socket are then torn down before ConnectServer replaces them.
                m_ShouldConnectServer = false;
                AbortCurrentConnected();
                ConnectServer();
            }
            return;
        case EConnectStatus::Connecting:
            if (m_ClientSocket && !mConnectFailed) {
                const ConnectProgress progress = m_ClientSocket->PollConnect();
                if (progress == ConnectProgress::Connected) {
                    OnConnectCompleted();
                    return;
                }
                if (progress == ConnectProgress::Failed) mConnectFailed = true;  // the time-out starts the next one
            }
            // Measured from the start of the attempt for both a pending and a failed connect, so a
            // server that refuses at once is not retried on every tick.
            if (m_LastConnectServerTime >= 0 && now - m_LastConnectServerTime > s_ConnectServerTimeout) {
                m_ShouldConnectServer = true;
                m_ConnectedStatus.store(EConnectStatus::Disconnected);
            }
            return;
        case EConnectStatus::Connected: break;
    }

    // Reads and clears the flag in one step. The actual reconnect happens on the next tick,
    // through the Disconnected case.
    if (mLinkDown.exchange(false)) {
        Debug::LogWarning("[ChatManager] the link to the chat server is down; reconnecting");
        m_ShouldConnectServer = true;
        m_ConnectedStatus.store(EConnectStatus::Disconnected);
        return;
    }
    // Logs only when the count has moved: with 9 already logged and 12 dropped, it reports 3
    // dropped and 12 in all.
    if (const uint64_t dropped = mDroppedMessages.load(); dropped != mDroppedLogged) {
        Debug::LogWarningFormat("[ChatManager] {0} received messages dropped: at most {1} wait for the ticks ({2} in all)",
                                dropped - mDroppedLogged, s_MessageStackCapacity, dropped);
        mDroppedLogged = dropped;
    }
    std::optional<std::string> text;
    {
        // The text is moved out and the lock released before the handler runs, because a handler
        // that calls Logout takes this same non-recursive mutex. Taking from the back delivers the
        // newest first: with A, B and C waiting, C goes out now.
        std::lock_guard<std::mutex> lock(s_LockObject);
        if (!m_MessageStack.empty()) {
            text = std::move(m_MessageStack.back());
            m_MessageStack.pop_back();
        }
    }
    if (text) {
        OnReceiveMessage(*text);  // outside the lock: the script may log out, send, or anything
        // The handler may have logged out or lost the link through a failed send, and then no
        // heartbeat is due.
        if (m_UserStatus.load() != EUserStatus::Login || m_ConnectedStatus.load() != EConnectStatus::Connected) return;
    }
    // After a new connection the first heartbeat is planned one full interval ahead instead of
    // being sent at once.
    if (m_NextHeartbeatTime < 0) m_NextHeartbeatTime = Now() + s_HeartbeatInterval;
    if (now >= m_NextHeartbeatTime) {
        SendHeartBeat();
        m_NextHeartbeatTime = now + s_HeartbeatInterval;
    }
}

void ChatManager::OnGamePaused(bool pause) {
    // Resuming replaces the planned time with a delay counted from now; pausing changes nothing.
    if (m_UserStatus.load() == EUserStatus::Login && !pause) m_NextHeartbeatTime = Now() + s_ResumeHeartbeatDelay;
}

void ChatManager::OnGameQuit() {
    if (m_UserStatus.load() == EUserStatus::Login) AbortCurrentConnected();
}

// ---- connection ----

void ChatManager::ConnectServer() {
    if (m_UserStatus.load() != EUserStatus::Login || m_ConnectedStatus.load() != EConnectStatus::Disconnected) return;
    if (!m_ServerAddress) return;
    // Set before the socket is opened, so that every failure below stays in the Connecting state
    // and is retried by the time-out in OnUpdate.
    m_ConnectedStatus.store(EConnectStatus::Connecting);
    m_LastConnectServerTime = Now();
    mConnectFailed = false;
    // The previous thread has been joined by now, so a flag it left behind cannot bring down the
    // new link.
    mLinkDown.store(false);
    ++mConnectAttempts;
    auto socket = std::make_shared<StreamSocket>();
    m_ClientSocket = socket;
    if (socket->Open(m_ServerAddress->Family()) != NetError::None) {
        mConnectFailed = true;
        return;
    }
    const NetError started = socket->BeginConnect(*m_ServerAddress);
    // A connect that finishes immediately needs no polling; one in progress is followed by
    // PollConnect in OnUpdate.
    if (started == NetError::None) {
        OnConnectCompleted();
    } else if (started != NetError::InProgress) {
        mConnectFailed = true;
    }
}

void ChatManager::OnConnectCompleted() {
    m_ConnectedStatus.store(EConnectStatus::Connected);
    m_NextHeartbeatTime = -1;
    m_LastConnectServerTime = -1;
    auto rt = std::make_unique<ReceiveThread>();
    // The thread shares ownership of the socket, so the object lives as long as the thread's
    // record does.
    rt->socket = m_ClientSocket;
    // Moving the unique_ptr does not move the object, so this pointer stays valid until
    // AbortCurrentConnected has joined the thread and resets its record.
    ReceiveThread* self = rt.get();
    m_ReceiveMessageThread = std::move(rt);
    self->thread = std::thread([this, self] { ReceiveMessageThread(*self); });
}

// Runs on the main thread, as the receive thread cannot join itself. The order matters: stop,
// join, close the socket, and only then clear the buffers the thread was reading into. Repeated
// calls do no harm because both pointers are tested, and the statuses are left for the caller to
// set.
void ChatManager::AbortCurrentConnected() {
    if (m_ReceiveMessageThread) {
        m_ReceiveMessageThread->Stop();
        if (m_ReceiveMessageThread->thread.joinable()) m_ReceiveMessageThread->thread.join();
        m_ReceiveMessageThread.reset();
    }
    if (m_ClientSocket) {
        m_ClientSocket->Shutdown();
        m_ClientSocket.reset();  // closes the descriptor: the receive thread has let go
    }
    s_ReceiveHeadBuffer.fill(0);
    s_ReceiveBodyBuffer.fill(0);
    s_SendMessageBuffer.fill(0);
}

// ---- sending ----

void ChatManager::SendMessage(const std::string& jsonText) {
    // Checked before the buffer is touched, because the header and the text are both written into
    // its fixed space.
    if (jsonText.size() > static_cast<size_t>(s_MaxSendTextLength)) {
        throw std::length_error("[ChatManager] a message of " + std::to_string(jsonText.size()) +
                                " bytes is longer than " + std::to_string(s_MaxSendTextLength));
    }
    // The announced length includes the header itself and is sent high byte first: a total of 300
    // is written as 0, 0, 1, 44.
    const size_t total = jsonText.size() + s_MessageHeaderLength;
    const uint32_t n = static_cast<uint32_t>(total);
    s_SendMessageBuffer[0] = static_cast<uint8_t>(n >> 24);
    s_SendMessageBuffer[1] = static_cast<uint8_t>(n >> 16);
    s_SendMessageBuffer[2] = static_cast<uint8_t>(n >> 8);
    s_SendMessageBuffer[3] = static_cast<uint8_t>(n);
    std::memcpy(s_SendMessageBuffer.data() + s_MessageHeaderLength, jsonText.data(), jsonText.size());
    SendBytes(std::string_view(reinterpret_cast<const char*>(s_SendMessageBuffer.data()), total));
    // Wipes just the bytes this message used, so its text does not linger in the shared buffer.
    std::memset(s_SendMessageBuffer.data(), 0, total);
}

void ChatManager::SendHeartBeat() { SendBytes(s_HeartBeatPackage); }

void ChatManager::SendBytes(std::string_view bytes) {
    // A message given while there is no connection is dropped, not queued for the next one.
    if (!m_ClientSocket || m_ConnectedStatus.load() != EConnectStatus::Connected) {
        OnSendMessageFailed();
        return;
    }
    const NetError error = m_ClientSocket->SendAll(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), kSendStallTimeoutMs);
    // Would-block is what the platform's "operation pending" and "no buffer space" map
    // to as well: the send is given up and the link kept.
    if (error == NetError::None || error == NetError::WouldBlock) return;
    OnSendMessageFailed();
}

// Only marks the link for reconnecting; OnUpdate does the teardown. The state test keeps a send
// during Connecting from cancelling the attempt under way.
void ChatManager::OnSendMessageFailed() {
    if (m_ConnectedStatus.load() != EConnectStatus::Connected) return;
    m_ShouldConnectServer = true;
    m_ConnectedStatus.store(EConnectStatus::Disconnected);
}

// ---- receiving (receive thread) ----

bool ChatManager::IsDisconnected(const ReceiveThread& self) const {
    // Reads the two statuses from the receive thread while the main thread may change them, which
    // is why both are atomic.
    return !(self.socket && self.socket->IsConnected() && m_UserStatus.load() == EUserStatus::Login &&
             m_ConnectedStatus.load() == EConnectStatus::Connected && !self.stopped.load());
}

// Reads frames until it is stopped, the read fails or a length is invalid. On the last two it
// raises mLinkDown and ends, leaving the reconnect to OnUpdate.
void ChatManager::ReceiveMessageThread(ReceiveThread& self) {
    android::ScopedThreadAttach attach;
    ChatFrameReader reader(s_ReceiveHeadBuffer, s_ReceiveBodyBuffer);
    while (!self.stopped.load()) {
        if (IsDisconnected(self)) {
            // After a failed send the state is no longer Connected, so the thread idles here until
            // the main thread stops and joins it.
            self.Sleep(s_ReceiveThreadSleepTime);
            continue;
        }
        // The reader says which bytes it needs next and is told how many came, so a frame may
        // arrive in several pieces.
        const std::span<uint8_t> want = reader.Want();
        size_t got = 0;
        const NetError error = self.socket->Receive(want, got, s_ReceiveThreadSleepTime);
        // Normal on a quiet link; the limited wait brings the loop back to its stop test.
        if (error == NetError::TimedOut) continue;
        if (error != NetError::None) {
            // Stop shuts the socket down, which ends a read in progress, so an error after it is
            // not a lost link.
            if (self.stopped.load()) break;
            Debug::LogWarningFormat("[ChatManager] read from the chat server ended: {0}", engine::net::NetErrorName(error));
            mLinkDown.store(true);
            break;
        }
        const ChatFrameReader::Step step = reader.Advance(got);
        if (step == ChatFrameReader::Step::ProtocolError) {
            Debug::LogErrorFormat("[ChatManager] message length {0} is outside 0..{1}: protocol error", reader.AnnouncedLength(),
                                  s_MessageMaxBodyLength);
            // With a wrong length the start of the next frame is unknown, so the link is given up
            // rather than read further.
            mLinkDown.store(true);
            break;
        }
        if (step != ChatFrameReader::Step::Message) continue;
        if (!reader.Body().empty()) {
            // Makes a separate string, since the body lies in the shared buffer that later frames
            // reuse.
            std::string text = SanitizeUtf8(reader.Body());
            if (!text.empty()) {
                std::lock_guard<std::mutex> lock(s_LockObject);
                // When full, the oldest text makes room for the new one, so the stack never grows
                // beyond its capacity.
                if (m_MessageStack.size() >= s_MessageStackCapacity) {
                    m_MessageStack.pop_front();
                    mDroppedMessages.fetch_add(1);
                }
                m_MessageStack.push_back(std::move(text));
            }
        }
        // Comes after the text has been copied, and also runs for empty bodies so that the next
        // frame can start.
        reader.Consume();
    }
}

// ---- dispatch (main thread) ----

void ChatManager::Dispatch(ScriptFunctionRef fn, int32_t type, const ScriptValue& arg) {
    // An unset callback is normal and silent, while one that is set but can no longer be called is
    // logged.
    if (!fn) return;
    if (!fn->IsValid()) {
        Debug::LogErrorFormat("[ChatManager] the function for messages of type {0} cannot be called; message dropped", type);
        return;
    }
    const ScriptValue args[] = {arg};
    if (!fn->Call(std::span<const ScriptValue>(args, 1))) {
        Debug::LogErrorFormat("[ChatManager] the function for messages of type {0} failed", type);
    }
}

// Handles one text on the main thread. Exceptions from parsing, or from a login text that is too
// long to send, are logged here so that they do not escape into the frame tick.
void ChatManager::OnReceiveMessage(const std::string& message) {
    try {
        ServerMessage parsed = ParseServerMessage(message);
        if (!parsed.isObject) {
            Debug::LogErrorFormat("[ChatManager] dropped a message that is not a JSON object: {0}", Preview(message));
            return;
        }
        if (!parsed.hasData) return;
        switch (static_cast<EMessageProtocol>(parsed.type)) {
            case EMessageProtocol::Connect:
                if (m_ConnectedCallBack) {
                    // Runs a copy, so the function stays alive even if the member is replaced
                    // during the call.
                    auto login = m_ConnectedCallBack;
                    login();
                }
                return;
            // The login handler receives the raw JSON text, whereas the handlers below get a
            // parsed object.
            case EMessageProtocol::Login: Dispatch(mLoginCallBack, parsed.type, ScriptValue(message)); return;
            case EMessageProtocol::JoinGroup: {
                // Tested before reading the data, so nothing is parsed for a message without a
                // listener.
                if (!mJoinGroupCallBack) return;
                ChannelTarget target = ReadChannelTarget(parsed.data);
                Dispatch(mJoinGroupCallBack, parsed.type, NativeObject::Of(&target));
                return;
            }
            case EMessageProtocol::Message:
            case EMessageProtocol::FriendMessage: {
                // Group and friend messages are read the same way and differ only in the callback
                // they go to.
                ScriptFunctionRef fn =
                    parsed.type == static_cast<int>(EMessageProtocol::Message) ? mReceiveMessageCallBack : mReceiveMsgFriendCallBack;
                if (!fn) return;
                MessageInfo info = ReadMessageInfo(parsed.data);
                // The object wraps a local, which lives only until this case returns.
                Dispatch(fn, parsed.type, NativeObject::Of(&info));
                return;
            }
            default: return;
        }
    } catch (const std::exception& e) {
        Debug::LogErrorFormat("[ChatManager] handling a message failed: {0}", e.what());
    } catch (...) {
        Debug::LogError("[ChatManager] handling a message failed");
    }
}

}  // namespace BX::Chat
