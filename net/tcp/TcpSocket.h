#pragma once
// TcpSocket: the TCP transport of the game-server connection. It resolves the host,
// connects without blocking (the per-frame pump judges the connect against its
// time-out on the injected millisecond clock), runs one receive thread that reads the
// socket into the stream unpacker, sends the scripts' bytes unchanged, and once per
// frame hands the complete messages to the scripts' receive function and returns
// their buffers to the pool. Everything but the receive thread runs on the main
// thread; callbacks run on the main thread, outside every lock.
//
// Connect results: 0 connected, -1 timed out, -2 failed, -3 already connected.
//
// Lock order, never reversed:
//   mStateLock (re-entrant) → UnpackTool's list lock → ByteBufferPool::poolLock
//   mStateLock → mWakeLock
// The receive thread takes mStateLock alone and only to pick up the socket; it takes
// the unpacker's list lock (and inside it the pool lock) while unpacking, holding
// nothing else. mWakeLock is a leaf that only pairs with the receive thread's wakeup.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "net/codec/MessageCounter.h"
#include "net/stream/MessageList.h"
#include "net/stream/MillisecondClock.h"
#include "net/stream/ModuleState.h"
#include "net/stream/UnpackTool.h"
#include "platform/script/ScriptFunction.h"

namespace engine::net {
class StreamSocket;
}

namespace BX::Network::skynet {

enum class ConnState : int { DOWN = 0, CONNECTING = 1, UP = 2 };

class TcpSocket {
public:
    static constexpr int CACHE_SIZE = 4096;
    static constexpr int MAX_MSG_COUNT = 36000;
    static constexpr int CALLBACK_FLAG_NORMAL = 0;
    static constexpr int CALLBACK_FLAG_TIMEOUT = -1;
    static constexpr int CALLBACK_FLAG_CONN_EXCEPTION = -2;
    static constexpr int CALLBACK_FLAG_DO_NOTHING = -3;
    // A send that cannot move a single byte for this long counts as a failed send,
    // so a stalled server cannot hang the main thread.
    static constexpr int SEND_STALL_TIMEOUT_MS = 5000;

    // clock: the milliseconds the connect time-out is measured on (default: the wall
    // clock of TimeUtil::GetMilliseconds).
    explicit TcpSocket(MillisecondClock clock = {});
    // Ends the receive thread (waiting for it) and returns every buffer to the pool.
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Stores the server and the callbacks (replacing earlier ones) and starts the
    // receive thread when none is running. recvCallback is called as (MessageList as
    // a NativeObject, count); see MessageList.h.
    void Init(std::string domain, int port, ScriptFunctionRef recvCallback, std::function<void()> disconnectCallback);
    // Starts a connect; its result reaches callback at a later pump (or at once for -3
    // and for a failure to set the socket up).
    void Connect(int timeoutMs, std::function<void(int)> callback);
    bool IsConnected() const;

    // Sends the first msgLength bytes of msg, or all of msg when msgLength < 1. Not
    // connected: the disconnect action runs and nothing is sent.
    void Send(std::span<const uint8_t> msg, int msgLength);
    void Send(std::string_view str);

    // The per-frame pump (main thread): a pending receive error, then delivery, then
    // the connect's judgement.
    void BXUpdate();

    // true: a final close (EXIT, the receive thread ends); false: CLOSE, after which
    // the transport may connect again.
    void SocketClose(bool nInitiativeCloseSocket);
    void SocketClear(bool nInitiativeCloseSocket);
    void SocketOccurError();
    void ProcessRecv(MessageList& nList);
    void OnApplicationPause(bool vPause);
    // SocketClose when not connected.
    void SocketReset(bool nInitiativeCloseSocket);
    bool IsOffConnected() const { return State() == ModuleState::CLOSE; }
    // Destruction and quit as the connection manager performs them: EXIT, then
    // SocketClose(false), then the receive thread is asked to end.
    void OnDestroy();
    void OnApplicationQuit() { OnDestroy(); }
    // Asks the receive thread to end.
    void StopThread();

    // Observers.
    ModuleState State() const { return mState.load(); }
    ConnState ConnectionState() const { return mConnState.load(); }
    bool IsReceiveThreadRunning() const { return mThreadAlive.load(); }
    MessageCounter& Counter() { return mMessageCounter; }
    UnpackTool& Unpacker() { return mUnpackTool; }

private:
    void SetState(ModuleState state);
    void EnsureReceiveThread();
    void JudgeConnect();
    void Deliver();
    void Wake();
    void ReceiveLoop();
    void ReplaceSocket(std::shared_ptr<engine::net::StreamSocket> socket);
    void RunDisconnectAction();

    MillisecondClock mClock;
    MessageCounter mMessageCounter;
    std::string mDomain;
    int mPort = 0;
    std::thread mRecvThread;  // main thread only
    std::shared_ptr<engine::net::StreamSocket> mSocket;  // guarded by mStateLock
    uint64_t mSocketGeneration = 0;                      // guarded by mStateLock; 0 = none yet
    UnpackTool mUnpackTool{MAX_MSG_COUNT};
    ScriptFunctionRef _recvCallback;
    std::function<void()> _disconnectCallback;
    std::atomic<ConnState> mConnState{ConnState::DOWN};
    std::atomic<ModuleState> mState{ModuleState::INIT};
    mutable std::recursive_mutex mStateLock;
    uint32_t mConnectStartTime = 0;
    std::function<void(int)> mConnectCallback;
    int mConnectTimeout = 0;
    bool mConnectPending = false;  // guarded by mStateLock
    bool mConnectFailedAtStart = false;  // the connect was refused before the first pump
    MessageList allMessages;
    bool mDelivering = false;  // a nested pump from the receive function delivers nothing
    std::array<uint8_t, CACHE_SIZE> receiveBuffer{};
    std::atomic<bool> runningReceive{true};
    std::atomic<bool> mThreadAlive{false};
    // Generation of the socket whose read failed, 0 for none: an error of a socket that
    // has since been replaced is stale and ignored.
    std::atomic<uint64_t> mPendingError{0};
    std::mutex mWakeLock;
    std::condition_variable mWake;
    uint64_t mWakeSeq = 0;         // guarded by mWakeLock
    bool mThreadExiting = false;   // guarded by mWakeLock: the receive thread has decided to end
};

}  // namespace BX::Network::skynet
