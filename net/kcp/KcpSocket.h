#pragma once
// KcpSocket: the game-server connection over KCP on UDP. A handshake of control
// datagrams (UdpMessage) gets the connection's fd and token from the server; the token
// becomes the engine's conv and every datagram the engine sends leaves with the fd in
// front. The loop thread drains the socket, drives the engine every 20 ms and unpacks
// what it delivers; the main thread's pump does the same first, then hands complete
// messages to the scripts, runs the handshake from the queued control datagrams, resends
// SYN/ACK, and pings every 3000 ms while UP.
//
// Connect results (main thread, at a pump or at once): 0 connected, -1 timed out or
// failed, -2 already connected.
//
// Only datagrams from the server's address are taken: anything else is dropped before
// it can reach the handshake, the control queue or the engine.
//
// Locks, in this order and never reversed:
//   mKcpLock (re-entrant: the engine's output runs inside it and a failed send resets)
//     → UnpackTool's list lock → ByteBufferPool::poolLock
//   mKcpLock → mSocketLock
// mQueueLock and the pool lock are each taken alone. The scripts' receive function and
// the connect and disconnect callbacks run on the main thread holding no lock, so they
// may send or close.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "net/codec/MessageCounter.h"
#include "net/stream/MessageList.h"
#include "net/stream/MessageQueue.h"
#include "net/stream/MillisecondClock.h"
#include "net/stream/ModuleState.h"
#include "net/stream/UnpackTool.h"
#include "platform/net/SocketAddress.h"
#include "platform/script/ScriptFunction.h"

namespace engine::net {
class UdpSocket;
}
namespace kcp {
class Kcp;
}

namespace BX::Network::skynet {

enum class KCP_STATE : int { DOWN = 0, SYN_SEND = 1, ACK_SEND = 2, UP = 3 };

class KcpSocket {
public:
    static constexpr int CONN_RETRY_UNIT_TIME = 50;
    static constexpr int PING_INTERVAL_TIME = 3000;
    static constexpr int BUFFER_SIZE = 4096;
    static constexpr int MAX_MSG_COUNT = 36000;
    static constexpr int MIN_PACKET_LEN = 12;
    static constexpr int KCP_UPDATE_INTERVAL = 20;
    static constexpr int WAIT_SEND_LARGE = 120;
    static constexpr int WAIT_SEND_INCR_MAX = 30;
    static constexpr int OPER_RANGE = 100;
    static constexpr int CONNECT_FLAG_NORMAL = 0;
    static constexpr int CONNECT_FLAG_TIMEOUT = -1;
    static constexpr int CONNECT_FLAG_HAS_CONNECTED = -2;

    // clock: the milliseconds of the handshake, the pings and the engine (default: the
    // wall clock of TimeUtil::GetMilliseconds). Called from both threads.
    explicit KcpSocket(MillisecondClock clock = {});
    // Ends the loop thread (waiting for it) and returns every buffer to the pool.
    ~KcpSocket();
    KcpSocket(const KcpSocket&) = delete;
    KcpSocket& operator=(const KcpSocket&) = delete;

    // Stores the server, its UDP port and the callbacks, and starts the loop thread
    // when none runs. recvCallback is called as (MessageList as a NativeObject, count).
    // autoCallDisConnect: a server reset of a live connection runs disconnectCallback.
    void Init(std::string domain, int port, ScriptFunctionRef recvCallback, std::function<void()> disconnectCallback,
              bool autoCallDisConnect);
    // Starts the handshake (and the loop thread when none runs); the result reaches
    // callback (the latest one given).
    void Connect(int timeoutMs, std::function<void(int)> callback);
    bool IsConnected() const;

    // Gives the first length bytes of buf (all of buf when length < 1) to the engine
    // as one message and flushes it. Dropped unless UP.
    void KcpSend(std::span<const uint8_t> buf, int length = 0);

    // The per-frame pump, main thread only.
    void BXUpdate();

    // true: a final close (EXIT, the loop thread ends); false: CLOSE.
    void SocketClose(bool nInitiativeCloseSocket);
    // SocketClose and a restart of the stream framing, unless already closed.
    void SocketReset(bool nInitiativeCloseSocket);
    void OnApplicationPause(bool vPause);

    // The dead-link rule, fed the engine's wait-send count once per loop pass: true when
    // the count was above WAIT_SEND_LARGE and rose for more than WAIT_SEND_INCR_MAX
    // passes in a row; a drop starts the count again.
    bool isWaitLarge(int vCurWaitSend);
    void KcpNoDelay(int nodelay, int interval, int resend, int nc);
    void KcpSetMinrto(uint32_t rto);
    void OnUdpDown();
    bool IsOffConnected() const { return State() == ModuleState::CLOSE; }
    // Destruction and quit as the manager performs them: EXIT, SocketClose(false),
    // then the loop thread is asked to end.
    void OnDestroy();
    void OnApplicationQuit() { OnDestroy(); }
    void StopThread();

    // Observers.
    KCP_STATE KcpState() const { return kcpState.load(); }
    ModuleState State() const { return mState.load(); }
    int32_t Fd() const { return mFd.load(); }
    int32_t Token() const { return mToken.load(); }
    bool IsReceiveThreadRunning() const { return mThreadAlive.load(); }
    MessageCounter& Counter() { return mMessageCounter; }
    UnpackTool& Unpacker() { return mUnpackTool; }

private:
    enum class DrainEnd { Done, Error };

    bool StartUdpSocket();
    void UdpSend(std::span<const uint8_t> buf);
    void EngineOutput(const uint8_t* data, int len);
    DrainEnd Drain(std::span<uint8_t> buffer);
    void OnUdpMessage(const Buffer::ByteBuffer& buffer);
    void StartKcp();
    void KcpExpandUpdate();
    bool fastReceive();
    void UnpackFromEngine(std::vector<uint8_t>& buffer);
    void Deliver();
    void ProcessRecv(MessageList& nList);
    void DrainControlQueue();
    void ReportConnect(int result);
    void FailHandshake();
    void ReportFailedHandshake();
    void EnsureLoopThread();
    void ReceiveLoop();
    void Wake();
    void WaitForWake(int ms);

    MillisecondClock mClock;
    std::atomic<int32_t> mFd{0};
    std::atomic<int32_t> mToken{0};
    std::atomic<KCP_STATE> kcpState{KCP_STATE::DOWN};
    int connTimeout = 5000;            // main thread
    uint32_t startConnTime = 0;        // main thread
    int connRetryTime = 100;           // main thread
    uint32_t lastPingTime = 0;         // main thread
    std::function<void(int)> connectCallback;  // main thread
    // A send or receive error or a server reset ended a running handshake; the next
    // pump reports -1.
    std::atomic<bool> mHandshakeFailed{false};
    MessageCounter mMessageCounter;

    std::thread mRecvThread;  // main thread only
    mutable std::recursive_mutex mSocketLock;        // see the lock order above
    std::shared_ptr<engine::net::UdpSocket> mUdpSocket;  // guarded by mSocketLock
    engine::net::SocketAddress mIPEndPoint;              // guarded by mSocketLock
    mutable std::recursive_mutex mKcpLock;           // see the lock order above
    std::unique_ptr<kcp::Kcp> mKcp;                  // guarded by mKcpLock
    bool mNeedUpdateFlag = false;                    // guarded by mKcpLock
    uint32_t mNextUpdateTime = 0;                    // guarded by mKcpLock
    int mWaitSend = 0;                               // loop thread, under mKcpLock
    int mWaitSendIncr = 0;                           // loop thread, under mKcpLock
    std::array<uint8_t, BUFFER_SIZE> sendBuffer{};   // guarded by mKcpLock (engine output)

    ScriptFunctionRef kcpRecvCall;
    UnpackTool mUnpackTool{MAX_MSG_COUNT};
    std::mutex mQueueLock;                           // leaf: guards mUdpMessageQueue
    MessageQueue mUdpMessageQueue;
    std::string mDomain;
    int mPort = 0;
    std::atomic<ModuleState> mState{ModuleState::INIT};
    std::function<void()> _disconnectCallback;
    bool _autoCallDisConnect = false;
    MessageList allMessages;
    bool mDelivering = false;  // a pump from inside the receive function delivers nothing
    // Receive arrays, one per thread, for datagrams (the first 4096 bytes) and for the
    // engine's messages (grown only for a message larger than that).
    std::vector<uint8_t> fastRecvBuffer = std::vector<uint8_t>(BUFFER_SIZE);
    std::vector<uint8_t> loopRecvBuffer = std::vector<uint8_t>(BUFFER_SIZE);
    std::atomic<bool> runningReceive{true};
    std::atomic<bool> mThreadAlive{false};
    std::mutex mWakeLock;  // leaf: pairs with the loop thread's wait
    std::condition_variable mWake;
    uint64_t mWakeSeq = 0;  // guarded by mWakeLock
    bool mThreadExiting = false;  // guarded by mWakeLock: the loop thread has decided to end
};

}  // namespace BX::Network::skynet
