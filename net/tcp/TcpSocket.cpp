#include "net/tcp/TcpSocket.h"

#include <chrono>
#include <exception>
#include <sys/socket.h>
#include <vector>

#include "foundation/debug/Debug.h"
#include "platform/android/ThreadAttach.h"
#include "platform/net/Dns.h"
#include "platform/net/StreamSocket.h"

namespace BX::Network::skynet {

using engine::net::ConnectProgress;
using engine::net::NetError;
using engine::net::StreamSocket;

namespace {

// How long the receive thread waits per pass. It is woken early by every state change,
// by a connect that completes and by a close (which shuts the socket down), so these
// bounds only matter for a stop request that comes with none of those.
constexpr int kReadWaitMs = 100;
constexpr auto kNoSocketWait = std::chrono::milliseconds(100);
constexpr auto kClosedWait = std::chrono::milliseconds(300);

}  // namespace

TcpSocket::TcpSocket(MillisecondClock clock)
    : mClock(clock ? std::move(clock) : SystemMillisecondClock()), mMessageCounter(mClock) {}

TcpSocket::~TcpSocket() {
    runningReceive.store(false);
    {
        std::lock_guard<std::recursive_mutex> lock(mStateLock);
        if (mSocket) mSocket->Shutdown();
    }
    Wake();
    if (mRecvThread.joinable()) mRecvThread.join();
    UnpackTool::CleanupMessages(allMessages);
}

void TcpSocket::Init(std::string domain, int port, ScriptFunctionRef recvCallback,
                     std::function<void()> disconnectCallback) {
    mDomain = std::move(domain);
    mPort = port;
    _recvCallback = std::move(recvCallback);
    _disconnectCallback = std::move(disconnectCallback);
    EnsureReceiveThread();
}

void TcpSocket::EnsureReceiveThread() {
    {
        // Decided under mWakeLock, where the thread decides to end: a thread that has not
        // decided yet will see the current state and keep serving.
        std::lock_guard<std::mutex> lock(mWakeLock);
        if (mRecvThread.joinable() && !mThreadExiting && runningReceive.load()) return;
    }
    // Never called under mStateLock: the ending thread may be waiting for it.
    if (mRecvThread.joinable()) mRecvThread.join();
    {
        std::lock_guard<std::mutex> lock(mWakeLock);
        mThreadExiting = false;
    }
    runningReceive.store(true);
    mThreadAlive.store(true);
    mRecvThread = std::thread([this] { ReceiveLoop(); });
}

bool TcpSocket::IsConnected() const {
    std::lock_guard<std::recursive_mutex> lock(mStateLock);
    return mSocket && mSocket->IsConnected() && mConnState.load() == ConnState::UP;
}

void TcpSocket::Connect(int timeoutMs, std::function<void(int)> callback) {
    if (IsConnected()) {
        if (callback) callback(CALLBACK_FLAG_DO_NOTHING);
        return;
    }
    mConnectCallback = std::move(callback);
    mConnectTimeout = timeoutMs;
    mConnectStartTime = mClock();

    std::vector<engine::net::SocketAddress> addresses;
    const NetError resolved = engine::net::Dns::Resolve(mDomain, SOCK_STREAM, addresses);
    bool failed = false;
    {
        std::lock_guard<std::recursive_mutex> lock(mStateLock);
        if (resolved == NetError::NoAddress) {
            Debug::LogErrorFormat("[TcpSocket] unable to get {0}", mDomain);
            mConnState.store(ConnState::DOWN);
        } else if (resolved != NetError::None || mPort < 0 || mPort > 65535) {
            failed = true;
        } else {
            auto address = addresses.front();
            address.SetPort(static_cast<uint16_t>(mPort));
            auto socket = std::make_shared<StreamSocket>();
            if (socket->Open(address.Family()) != NetError::None) {
                failed = true;
            } else {
                // A refusal the connect call reports at once is still judged by the pump,
                // like one that arrives later.
                const NetError started = socket->BeginConnect(address);
                mConnectFailedAtStart = started != NetError::None && started != NetError::InProgress;
                ReplaceSocket(std::move(socket));
                mConnectPending = true;
                mConnState.store(ConnState::CONNECTING);
            }
        }
    }
    if (failed && mConnectCallback) {
        auto report = mConnectCallback;
        report(CALLBACK_FLAG_CONN_EXCEPTION);
    }
}

void TcpSocket::ReplaceSocket(std::shared_ptr<StreamSocket> socket) {
    std::lock_guard<std::recursive_mutex> lock(mStateLock);
    if (mSocket) mSocket->Shutdown();  // a connect still in flight; the receive thread lets go of it
    mSocket = std::move(socket);
    ++mSocketGeneration;
    // A link lost inside a frame and not closed yet (a reconnect before the pump ran the
    // error handling) leaves its partial message behind: the new stream starts at a head.
    mUnpackTool.Clear();
}

void TcpSocket::Send(std::span<const uint8_t> msg, int msgLength) {
    std::shared_ptr<StreamSocket> socket;
    {
        std::lock_guard<std::recursive_mutex> lock(mStateLock);
        if (IsConnected()) socket = mSocket;
    }
    if (!socket) {
        RunDisconnectAction();
        return;
    }
    const size_t n = msgLength >= 1 ? static_cast<size_t>(msgLength) : msg.size();
    if (n > msg.size()) {
        Debug::LogErrorFormat("[TcpSocket] send of {0} bytes from a message of {1}: nothing sent", msgLength,
                              msg.size());
        return;
    }
    mMessageCounter.sendByteCounter.fetch_add(static_cast<int32_t>(n), std::memory_order_relaxed);
    mMessageCounter.sendPacketCounter.fetch_add(1, std::memory_order_relaxed);
    if (socket->SendAll(msg.first(n), SEND_STALL_TIMEOUT_MS) != NetError::None) SocketOccurError();
}

void TcpSocket::Send(std::string_view str) {
    Send(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(str.data()), str.size()), 0);
}

void TcpSocket::BXUpdate() {
    const uint64_t failedGeneration = mPendingError.exchange(0);
    if (failedGeneration != 0) {
        bool current;
        {
            std::lock_guard<std::recursive_mutex> lock(mStateLock);
            current = mSocket && failedGeneration == mSocketGeneration;
        }
        if (current) SocketOccurError();
    }
    Deliver();
    JudgeConnect();
}

void TcpSocket::Deliver() {
    if (mDelivering) return;
    mUnpackTool.PopMessages(allMessages);
    if (allMessages.Empty()) return;
    mDelivering = true;
    // A receive function that throws must not leave the transport delivering for good
    // or keep the pooled buffers: the failure is logged and the delivery ends normally.
    try {
        ProcessRecv(allMessages);
    } catch (const std::exception& e) {
        Debug::LogErrorFormat("[TcpSocket] the receive function failed: {0}", std::string(e.what()));
    } catch (...) {
        Debug::LogError("[TcpSocket] the receive function failed");
    }
    UnpackTool::CleanupMessages(allMessages);
    mDelivering = false;
}

void TcpSocket::ProcessRecv(MessageList& nList) {
    if (!_recvCallback || nList.Count() <= 0) return;
    CallScript(_recvCallback, NativeObject::Of(&nList), nList.Count());
}

void TcpSocket::JudgeConnect() {
    int result;
    std::function<void(int)> report;
    bool connected = false;
    {
        std::lock_guard<std::recursive_mutex> lock(mStateLock);
        if (!mConnectPending) return;
        ConnectProgress progress = ConnectProgress::Failed;
        if (mSocket && !mConnectFailedAtStart) progress = mSocket->PollConnect();
        const bool timeoutless = mConnectTimeout < 0;
        const uint32_t elapsed = mClock() - mConnectStartTime;
        if (progress == ConnectProgress::Pending && !timeoutless && elapsed <= static_cast<uint32_t>(mConnectTimeout))
            return;
        mConnectPending = false;
        report = mConnectCallback;
        if (progress == ConnectProgress::Connected) {
            mConnState.store(ConnState::UP);
            SetState(ModuleState::NORMAL);
            connected = true;
            result = CALLBACK_FLAG_NORMAL;
        } else {
            mConnState.store(ConnState::DOWN);
            const uint32_t total = mClock() - mConnectStartTime;
            result = timeoutless || total > static_cast<uint32_t>(mConnectTimeout) ? CALLBACK_FLAG_TIMEOUT
                                                                                     : CALLBACK_FLAG_CONN_EXCEPTION;
            // Closed before the callback runs, so a connect the callback starts is not
            // closed along with the failed one.
            if (!IsConnected()) SocketClose(false);
        }
        Wake();
    }
    if (connected) EnsureReceiveThread();  // a final close ended the thread; reading resumes with the new link
    if (report) report(result);
}

void TcpSocket::SocketOccurError() {
    {
        std::lock_guard<std::recursive_mutex> lock(mStateLock);
        const ModuleState state = mState.load();
        if (state != ModuleState::NORMAL && state != ModuleState::PAUSE) return;
        if (!IsConnected()) SocketClose(false);
    }
    RunDisconnectAction();
}

void TcpSocket::RunDisconnectAction() {
    if (!_disconnectCallback) return;
    auto action = _disconnectCallback;  // the action may replace the stored one
    action();
}

void TcpSocket::SocketClose(bool nInitiativeCloseSocket) {
    std::lock_guard<std::recursive_mutex> lock(mStateLock);
    mConnectPending = false;
    if (!mSocket) return;
    mSocket->Shutdown();
    SocketClear(nInitiativeCloseSocket);
}

void TcpSocket::SocketClear(bool nInitiativeCloseSocket) {
    {
        std::lock_guard<std::recursive_mutex> lock(mStateLock);
        if (mSocket) mSocket->Shutdown();
        mSocket.reset();  // the descriptor closes once the receive thread has let go too
        mConnState.store(ConnState::DOWN);
        SetState(nInitiativeCloseSocket ? ModuleState::EXIT : ModuleState::CLOSE);
        mUnpackTool.Clear();
    }
    Wake();
}

void TcpSocket::SocketReset(bool nInitiativeCloseSocket) {
    if (!IsConnected()) SocketClose(nInitiativeCloseSocket);
}

void TcpSocket::OnApplicationPause(bool vPause) {
    std::lock_guard<std::recursive_mutex> lock(mStateLock);
    const ModuleState state = mState.load();
    if (vPause && state == ModuleState::NORMAL) {
        SetState(ModuleState::PAUSE);
        mMessageCounter.Show("TcpSocket");
    } else if (!vPause && state == ModuleState::PAUSE) {
        SetState(ModuleState::NORMAL);
    }
}

void TcpSocket::OnDestroy() {
    SetState(ModuleState::EXIT);
    SocketClose(false);
    StopThread();
}

void TcpSocket::StopThread() {
    if (!mThreadAlive.load()) return;
    runningReceive.store(false);
    Wake();
}

void TcpSocket::SetState(ModuleState state) {
    mState.store(state);
    Wake();
}

void TcpSocket::Wake() {
    {
        std::lock_guard<std::mutex> lock(mWakeLock);
        ++mWakeSeq;
    }
    mWake.notify_all();
}

void TcpSocket::ReceiveLoop() {
    {
        android::ScopedThreadAttach attach;
        for (;;) {
            uint64_t seen;
            ModuleState state;
            {
                std::lock_guard<std::mutex> lock(mWakeLock);
                seen = mWakeSeq;
                state = mState.load();
                if (!runningReceive.load() || state == ModuleState::EXIT) {
                    mThreadExiting = true;
                    break;
                }
            }
            const auto waitForChange = [&](auto bound) {
                std::unique_lock<std::mutex> lock(mWakeLock);
                mWake.wait_for(lock, bound, [&] { return mWakeSeq != seen; });
            };
            if (state == ModuleState::CLOSE) {
                waitForChange(kClosedWait);
                continue;
            }
            std::shared_ptr<StreamSocket> socket;
            uint64_t generation = 0;
            {
                std::lock_guard<std::recursive_mutex> lock(mStateLock);
                if (IsConnected()) {
                    socket = mSocket;
                    generation = mSocketGeneration;
                }
            }
            if (!socket) {
                waitForChange(kNoSocketWait);
                continue;
            }
            size_t received = 0;
            const NetError error = socket->Receive(receiveBuffer, received, kReadWaitMs);
            if (error == NetError::None) {
                mUnpackTool.UnpackMessage(receiveBuffer, static_cast<int>(received));
                mMessageCounter.receiveByteCounter.fetch_add(static_cast<int32_t>(received), std::memory_order_relaxed);
                mMessageCounter.receivePacketCounter.fetch_add(1, std::memory_order_relaxed);
            } else if (error != NetError::TimedOut && !socket->WasShutDown()) {
                // The peer closed or reset the stream, or the read failed: the main
                // thread's next pump runs the error handling.
                mPendingError.store(generation);
            }
        }
    }
    mThreadAlive.store(false);
}

}  // namespace BX::Network::skynet
