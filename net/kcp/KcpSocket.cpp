/*
 * Two threads share one UDP socket and one engine, and either may drain the socket: segments go
 * into the engine at once, while control datagrams are copied to a queue that only the main
 * thread's pump handles. The handshake therefore advances from DOWN to UP on the main thread
 * alone, though either thread may drop the link back to DOWN. Socket calls run on a shared_ptr
 * copied under mSocketLock, so a close on one thread cannot pull the descriptor from under the
 * other. Init has to come before Connect, which uses its domain and port.
 */
#include "net/kcp/KcpSocket.h"

#include <chrono>
#include <exception>
#include <cstring>
#include <sys/socket.h>

#include "foundation/debug/Debug.h"
#include "foundation/pools/ByteBufferPool.h"
#include "net/codec/LittleEndian.h"
#include "net/kcp/UdpMessage.h"
#include "platform/android/ThreadAttach.h"
#include "platform/kcp/Kcp.h"
#include "platform/net/Dns.h"
#include "platform/net/UdpSocket.h"

namespace BX::Network::skynet {

using engine::net::Datagram;
using engine::net::NetError;
using engine::net::UdpSocket;
using Pool::ByteBufferPool;

namespace {

constexpr int kIdleWaitMs = 100;  // no socket, or the transport is closed
// A drain takes at most this many datagrams, so a flood cannot hold a thread in it;
// the rest wait for the next pass.
constexpr int kMaxDatagramsPerDrain = 1024;

bool IsHandshake(KCP_STATE s) { return s == KCP_STATE::SYN_SEND || s == KCP_STATE::ACK_SEND; }
// PAUSE counts as running: a paused link is still drained, updated and pinged as long as its
// threads get to run.
bool IsRunning(ModuleState s) { return s == ModuleState::NORMAL || s == ModuleState::PAUSE; }

}  // namespace

KcpSocket::KcpSocket(MillisecondClock clock)
    : mClock(clock ? std::move(clock) : SystemMillisecondClock()), mMessageCounter(mClock) {}

KcpSocket::~KcpSocket() {
    // The flag goes down before the wake, so a waiting loop thread leaves at once. After the join
    // no other thread of this object touches the lists and queues emptied below.
    runningReceive.store(false);
    Wake();
    if (mRecvThread.joinable()) mRecvThread.join();
    UnpackTool::CleanupMessages(allMessages);
    // Here and in StartUdpSocket the pool lock is taken inside mQueueLock; nesting them the other
    // way round elsewhere could deadlock.
    std::lock_guard<std::mutex> queue(mQueueLock);
    std::lock_guard<std::recursive_mutex> pool(ByteBufferPool::poolLock);
    while (auto b = mUdpMessageQueue.PopFront()) ByteBufferPool::Release(std::move(b));
}

void KcpSocket::Init(std::string domain, int port, ScriptFunctionRef recvCallback,
                     std::function<void()> disconnectCallback, bool autoCallDisConnect) {
    mDomain = std::move(domain);
    mPort = port;
    kcpRecvCall = std::move(recvCallback);
    _disconnectCallback = std::move(disconnectCallback);
    _autoCallDisConnect = autoCallDisConnect;
    // Until StartUdpSocket stores NORMAL, a first thread started here finds INIT and only idles in
    // 100 ms waits.
    EnsureLoopThread();
}

void KcpSocket::EnsureLoopThread() {
    {
        // Decided under mWakeLock, where the thread decides to end: a thread that has not
        // decided yet will see the current state and keep serving.
        std::lock_guard<std::mutex> lock(mWakeLock);
        if (mRecvThread.joinable() && !mThreadExiting && runningReceive.load()) return;
    }
    if (mRecvThread.joinable()) mRecvThread.join();  // an ended (or ending) thread
    {
        std::lock_guard<std::mutex> lock(mWakeLock);
        // Cleared only after the join, because the old thread may set it right up to its end.
        mThreadExiting = false;
    }
    // Set before the thread starts, since ReceiveLoop tests it on its first pass and would end at
    // once.
    runningReceive.store(true);
    mThreadAlive.store(true);
    mRecvThread = std::thread([this] { ReceiveLoop(); });
}

bool KcpSocket::IsConnected() const {
    std::lock_guard<std::recursive_mutex> lock(mSocketLock);
    return mUdpSocket && kcpState.load() == KCP_STATE::UP;
}

void KcpSocket::Connect(int timeoutMs, std::function<void(int)> callback) {
    connectCallback = std::move(callback);
    switch (kcpState.load()) {
        case KCP_STATE::DOWN: {
            // StartUdpSocket has already reported its failure to the new callback, so nothing is
            // reported here.
            if (!StartUdpSocket()) return;
            // Sent while kcpState is still DOWN, so FailHandshake inside UdpSend records nothing
            // and a failed first SYN is reported once, by the check below.
            UdpSend(UdpMessage::c2sSyn());
            bool open;
            {
                std::lock_guard<std::recursive_mutex> lock(mSocketLock);
                open = mUdpSocket != nullptr;
            }
            if (!open) {  // the first SYN could not be sent (logged by UdpSend)
                ReportConnect(CONNECT_FLAG_TIMEOUT);
                return;
            }
            startConnTime = mClock();
            connTimeout = timeoutMs;
            connRetryTime = CONN_RETRY_UNIT_TIME;
            // A fast reply cannot be missed: it waits in the control queue until a later pump on
            // this thread, which then finds SYN_SEND.
            kcpState.store(KCP_STATE::SYN_SEND);
            return;
        }
        case KCP_STATE::UP: ReportConnect(CONNECT_FLAG_HAS_CONNECTED); return;
        default: return;  // the running handshake reports to the new callback
    }
}

bool KcpSocket::StartUdpSocket() {
    std::vector<engine::net::SocketAddress> addresses;
    const NetError resolved = engine::net::Dns::Resolve(mDomain, SOCK_DGRAM, addresses);
    if (resolved == NetError::NoAddress) {
        kcpState.store(KCP_STATE::DOWN);
        Debug::LogErrorFormat("[KcpSocket] unable to get {0}", mDomain);
        ReportConnect(CONNECT_FLAG_TIMEOUT);
        return false;
    }
    // The port is checked before the cast to uint16_t below, which would turn 65536 into port 0
    // without notice.
    if (resolved != NetError::None || mPort < 0 || mPort > 65535) {
        Debug::LogErrorFormat("[KcpSocket] cannot reach {0} port {1}: {2}", mDomain, mPort,
                              engine::net::NetErrorName(resolved));
        ReportConnect(CONNECT_FLAG_TIMEOUT);
        return false;
    }
    engine::net::SocketAddress server = addresses.front();
    server.SetPort(static_cast<uint16_t>(mPort));
    auto socket = std::make_shared<UdpSocket>();
    const NetError opened = socket->Open(server.Family());
    if (opened != NetError::None) {
        Debug::LogErrorFormat("[KcpSocket] cannot open a UDP socket: {0}", engine::net::NetErrorName(opened));
        ReportConnect(CONNECT_FLAG_TIMEOUT);
        return false;
    }
    // Control datagrams of an earlier socket must not reach the new handshake.
    {
        std::lock_guard<std::mutex> queue(mQueueLock);
        std::lock_guard<std::recursive_mutex> pool(ByteBufferPool::poolLock);
        while (auto b = mUdpMessageQueue.PopFront()) ByteBufferPool::Release(std::move(b));
    }
    {
        // Socket, peer address and NORMAL change together under the lock in which SocketReset
        // tests the state, so a reset sees either the old link or the new one, not a mixture.
        std::lock_guard<std::recursive_mutex> lock(mSocketLock);
        mUdpSocket = std::move(socket);  // the old socket closes once the loop thread lets go too
        mIPEndPoint = server;
        mState.store(ModuleState::NORMAL);
    }
    // Cuts short the loop thread's idle wait of up to 100 ms, so the new socket is drained
    // promptly.
    Wake();
    // A final close (EXIT) ended the loop thread, and a reconnect need not pass through
    // Init: the new link gets its engine timer and dead-link watch back.
    EnsureLoopThread();
    return true;
}

void KcpSocket::UdpSend(std::span<const uint8_t> buf) {
    std::shared_ptr<UdpSocket> socket;
    engine::net::SocketAddress to;
    {
        // The lock covers only the copies. The send itself runs outside it, and the copied
        // shared_ptr keeps the socket open even if another thread closes the link meanwhile.
        std::lock_guard<std::recursive_mutex> lock(mSocketLock);
        socket = mUdpSocket;
        to = mIPEndPoint;
    }
    if (!socket) return;
    const NetError error = socket->SendTo(buf, to);
    if (error == NetError::None) {
        mMessageCounter.sendByteCounter.fetch_add(static_cast<int32_t>(buf.size()), std::memory_order_relaxed);
        mMessageCounter.sendPacketCounter.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    if (error == NetError::WouldBlock) {
        // The system's send buffer is full: the datagram is lost like one on the wire,
        // and the engine resends it.
        Debug::LogWarningFormat("[KcpSocket] send buffer full, datagram of {0} bytes dropped", buf.size());
        return;
    }
    Debug::LogErrorFormat("[KcpSocket] send to {0} failed: {1}", to.ToString(), engine::net::NetErrorName(error));
    // Must come before the reset: FailHandshake looks at kcpState, which SocketReset turns to
    // DOWN, and the failure would then go unreported.
    FailHandshake();
    SocketReset(false);
}

// The fd in front takes 4 of sendBuffer's 4096 bytes, so an engine datagram of 4092 bytes still
// leaves and one of 4093 is dropped.
void KcpSocket::EngineOutput(const uint8_t* data, int len) {
    // Runs inside mKcpLock, which also guards sendBuffer.
    if (len <= 0 || static_cast<size_t>(len) + 4 > sendBuffer.size()) {
        Debug::LogErrorFormat("[KcpSocket] engine datagram of {0} bytes dropped", len);
        return;
    }
    LittleEndian::encode32u(sendBuffer, 0, static_cast<uint32_t>(mFd.load()));
    std::memcpy(sendBuffer.data() + 4, data, static_cast<size_t>(len));
    UdpSend(std::span<const uint8_t>(sendBuffer.data(), static_cast<size_t>(len) + 4));
}

// Reads until the socket would block, and runs on either thread, each with its own buffer. It
// closes nothing itself: on Error the caller decides, and only the loop thread resets the link.
KcpSocket::DrainEnd KcpSocket::Drain(std::span<uint8_t> buffer) {
    // Counted rather than logged one by one, so a burst of foreign datagrams costs one log line
    // per drain.
    int foreign = 0;
    DrainEnd end = DrainEnd::Done;
    for (int taken = 0; taken < kMaxDatagramsPerDrain; ++taken) {
        std::shared_ptr<UdpSocket> socket;
        engine::net::SocketAddress server;
        {
            // Taken anew for each datagram, so a close or a new socket from the other thread
            // counts from the next read on.
            std::lock_guard<std::recursive_mutex> lock(mSocketLock);
            socket = mUdpSocket;
            server = mIPEndPoint;
        }
        if (!socket) break;
        Datagram got;
        // UnpackFromEngine may have grown the array, but only its first 4096 bytes are offered
        // here, so the limit for a truncated datagram stays the same.
        const NetError error = socket->ReceiveFrom(buffer.first(BUFFER_SIZE), got);
        if (error == NetError::WouldBlock) break;
        if (error != NetError::None) {
            Debug::LogErrorFormat("[KcpSocket] receive failed: {0}", engine::net::NetErrorName(error));
            end = DrainEnd::Error;
            break;
        }
        if (!engine::net::SameEndpoint(got.from, server)) {
            ++foreign;
            continue;
        }
        if (got.truncated) {
            Debug::LogErrorFormat("[KcpSocket] datagram longer than {0} bytes dropped", BUFFER_SIZE);
            continue;
        }
        const std::span<const uint8_t> datagram(buffer.data(), got.size);
        const UdpMessage::Kind kind = UdpMessage::Classify(datagram);
        if (kind == UdpMessage::Kind::Drop) break;
        mMessageCounter.receiveByteCounter.fetch_add(static_cast<int32_t>(got.size), std::memory_order_relaxed);
        mMessageCounter.receivePacketCounter.fetch_add(1, std::memory_order_relaxed);
        if (kind == UdpMessage::Kind::Control) {
            // Copied because the next ReceiveFrom overwrites the array, while the queued message
            // has to last until the main thread's pump.
            std::unique_ptr<Buffer::ByteBuffer> copy;
            {
                std::lock_guard<std::recursive_mutex> pool(ByteBufferPool::poolLock);
                copy = ByteBufferPool::Get();
            }
            copy->CopyData(datagram, static_cast<int>(got.size));
            std::lock_guard<std::mutex> queue(mQueueLock);
            mUdpMessageQueue.PushBack(std::move(copy));
        } else {
            std::lock_guard<std::recursive_mutex> lock(mKcpLock);
            // The engine exists from ACK_SEND on, but segments that arrive before UP are
            // discarded. The test runs under mKcpLock, where SocketClose stores DOWN, so nothing
            // is fed to a link already closed.
            if (mKcp && kcpState.load() == KCP_STATE::UP) {
                mKcp->Input(datagram.data(), static_cast<long>(datagram.size()));
                // Makes the loop thread update the engine on its next pass instead of waiting for
                // mNextUpdateTime.
                mNeedUpdateFlag = true;
            }
        }
    }
    if (foreign > 0) Debug::LogWarningFormat("[KcpSocket] dropped {0} datagrams not from the server", foreign);
    return end;
}

void KcpSocket::UnpackFromEngine(std::vector<uint8_t>& buffer) {
    // Under mKcpLock. A message larger than the array grows it rather than stalling
    // the stream behind a message that never fits.
    for (;;) {
        // A negative size means that no whole message is ready, which is the normal end of the
        // loop.
        const int size = mKcp->PeekSize();
        if (size < 0) return;
        if (static_cast<size_t>(size) > buffer.size()) buffer.resize(static_cast<size_t>(size));
        const int n = mKcp->Recv(buffer.data(), static_cast<int>(buffer.size()));
        if (n < 0) return;
        mUnpackTool.UnpackMessage(std::span<const uint8_t>(buffer.data(), static_cast<size_t>(n)), n);
    }
}

void KcpSocket::OnUdpMessage(const Buffer::ByteBuffer& buffer) {
    const auto bytes = buffer.Data().first(static_cast<size_t>(buffer.Length()));
    const UdpMessage::KcpStruct r = UdpMessage::clientUnpack(bytes);
    // The state is kept from before the reset below, which stores DOWN; the choice between a
    // failed connect and a lost connection needs the earlier value.
    const KCP_STATE state = kcpState.load();
    if (state == KCP_STATE::SYN_SEND) {
        if (r.oper == UdpMessage::S2C_SYN) {
            // The fd and token are stored first, because StartKcp takes the conv from mToken and
            // EngineOutput puts mFd in front of what the engine sends.
            mFd.store(r.fd);
            mToken.store(r.token);
            StartKcp();
            // Stored before the ACK is sent: if that send fails, UdpSend resets the link to DOWN,
            // and a later store would overwrite it with ACK_SEND.
            kcpState.store(KCP_STATE::ACK_SEND);
            connRetryTime = CONN_RETRY_UNIT_TIME;
            UdpSend(UdpMessage::c2sAck(r.fd, r.token));
            return;
        }
        if (r.oper != UdpMessage::S2C_RST) return;
    } else {
        if (r.oper == UdpMessage::S2C_ACK) {
            // Only the first ACK completes the handshake; a repeated one finds UP and changes
            // nothing, so success is reported once.
            if (state == KCP_STATE::ACK_SEND) {
                kcpState.store(KCP_STATE::UP);
                ReportConnect(CONNECT_FLAG_NORMAL);
            }
            return;
        }
        if (r.oper != UdpMessage::S2C_RST) return;
    }
    // A reset naming another fd is ignored. mFd starts at 0 and a close puts it back to 0, so a
    // handshake with no fd yet answers to a reset carrying 0.
    if (r.fd != mFd.load()) return;
    // Closed before either callback runs, so a Connect made inside one finds DOWN and starts a new
    // handshake that this reset cannot close.
    SocketReset(false);
    if (IsHandshake(state)) {
        ReportConnect(CONNECT_FLAG_TIMEOUT);
    } else if (_autoCallDisConnect && _disconnectCallback) {
        auto action = _disconnectCallback;  // the action may replace the stored one
        action();
    }
}

void KcpSocket::StartKcp() {
    std::lock_guard<std::recursive_mutex> lock(mKcpLock);
    mUnpackTool.Clear();
    mKcp = std::make_unique<kcp::Kcp>(static_cast<uint32_t>(mToken.load()));
    mKcp->SetOutput([this](const uint8_t* data, int len) { EngineOutput(data, len); });
    // In KCP's terms: no-delay mode on, an internal tick of 20 ms, a fast resend once a segment
    // has been skipped by 2 acknowledgements, and congestion control off.
    mKcp->NoDelay(1, KCP_UPDATE_INTERVAL, 2, 1);
    // Follows NoDelay, which in KCP sets a minimum retransmission timeout of its own.
    mKcp->SetMinRto(30);
    mKcp->WndSize(32, 32);  // the engine keeps its receive window at 128
    mKcp->Update(mClock());  // live at once, so the first KcpSend leaves at its flush
    mNeedUpdateFlag = false;
    mNextUpdateTime = mClock();
    // The dead-link count starts afresh, so a backlog on the previous connection does not weigh on
    // this one.
    mWaitSend = 0;
    mWaitSendIncr = 0;
}

void KcpSocket::KcpSend(std::span<const uint8_t> buf, int length) {
    // With a 10-byte buf, length 0 sends all 10 bytes and length 4 the first 4, while length 12 is
    // logged and sends nothing.
    const size_t n = length >= 1 ? static_cast<size_t>(length) : buf.size();
    if (n > buf.size()) {
        Debug::LogErrorFormat("[KcpSocket] send of {0} bytes from a message of {1}: nothing sent", length, buf.size());
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(mKcpLock);
    if (!mKcp || kcpState.load() != KCP_STATE::UP) return;
    if (mKcp->Send(buf.data(), static_cast<int>(n)) < 0) {
        Debug::LogErrorFormat("[KcpSocket] message of {0} bytes is too large to send", n);
        return;
    }
    // Sends now instead of at the next engine update. The output runs through EngineOutput inside
    // this lock, and a socket error there closes the link before this returns, with no result for
    // the caller.
    mKcp->Flush();
}

// Messages are delivered before control datagrams are handled, so data unpacked by this pump
// reaches the scripts ahead of the disconnect callback of a server reset. The first failure report
// covers errors since the last pump, the second those raised by this one.
void KcpSocket::BXUpdate() {
    ReportFailedHandshake();
    if (IsRunning(mState.load())) {
        fastReceive();
        Deliver();
        DrainControlQueue();
        KcpExpandUpdate();
    }
    ReportFailedHandshake();
}

bool KcpSocket::fastReceive() {
    if (!IsRunning(mState.load())) return false;
    {
        std::lock_guard<std::recursive_mutex> lock(mSocketLock);
        if (!mUdpSocket) return false;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(mKcpLock);
        // Before the first handshake reply there is no engine and this returns without draining,
        // so the loop thread alone fetches that reply.
        if (!mKcp) return false;
    }
    if (Drain(fastRecvBuffer) == DrainEnd::Error) return false;  // no reset from the main thread
    // Unpacks in the same pump what has just arrived, so Deliver need not wait for the loop
    // thread. mNextUpdateTime is left alone, and the loop thread keeps its own schedule.
    std::lock_guard<std::recursive_mutex> lock(mKcpLock);
    if (mKcp && kcpState.load() == KCP_STATE::UP) {
        mKcp->Update(mClock());
        UnpackFromEngine(fastRecvBuffer);
    }
    return true;
}

void KcpSocket::Deliver() {
    // A nested pump would refill and then clean up the very list that the outer receive function
    // is still reading.
    if (mDelivering) return;
    mUnpackTool.PopMessages(allMessages);
    if (allMessages.Empty()) return;
    mDelivering = true;
    // A receive function that throws must not leave the transport delivering for good
    // or keep the pooled buffers: the failure is logged and the delivery ends normally.
    try {
        ProcessRecv(allMessages);  // no lock held: the function may send, close or pump
    } catch (const std::exception& e) {
        Debug::LogErrorFormat("[KcpSocket] the receive function failed: {0}", std::string(e.what()));
    } catch (...) {
        Debug::LogError("[KcpSocket] the receive function failed");
    }
    UnpackTool::CleanupMessages(allMessages);
    mDelivering = false;
}

void KcpSocket::ProcessRecv(MessageList& nList) {
    if (!kcpRecvCall || nList.Count() <= 0) return;
    // The script gets the list itself, not a copy, and Deliver cleans it up right after the call,
    // so the script must not hold on to it.
    CallScript(kcpRecvCall, NativeObject::Of(&nList), nList.Count());
}

// Each message is popped under mQueueLock but handled without it: OnUdpMessage may run a callback
// that calls Connect, and StartUdpSocket takes this non-recursive lock again.
void KcpSocket::DrainControlQueue() {
    for (;;) {
        std::unique_ptr<Buffer::ByteBuffer> message;
        {
            std::lock_guard<std::mutex> queue(mQueueLock);
            message = mUdpMessageQueue.PopFront();
        }
        if (!message) return;
        OnUdpMessage(*message);
        std::lock_guard<std::recursive_mutex> pool(ByteBufferPool::poolLock);
        ByteBufferPool::Release(std::move(message));
    }
}

void KcpSocket::KcpExpandUpdate() {
    const KCP_STATE state = kcpState.load();
    const uint32_t now = mClock();
    if (IsHandshake(state)) {
        // The unsigned difference survives a wrap of the clock: a start at 4294967290 and a now of
        // 10 give 16 ms.
        const int32_t elapsed = static_cast<int32_t>(now - startConnTime);
        if (elapsed > connTimeout) {
            // Closed before the callback runs, so a connect it starts is not closed too.
            kcpState.store(KCP_STATE::DOWN);
            SocketReset(false);
            ReportConnect(CONNECT_FLAG_TIMEOUT);
            return;
        }
        if (elapsed > connRetryTime) {
            // Thresholds count from startConnTime, not from the last send: starting at 50, the
            // next are 50 + 25 + 50 = 125, then 125 + 62 + 50 = 237, then 405 ms.
            connRetryTime = connRetryTime + connRetryTime / 2 + CONN_RETRY_UNIT_TIME;
            if (state == KCP_STATE::ACK_SEND) UdpSend(UdpMessage::c2sAck(mFd.load(), mToken.load()));
            else UdpSend(UdpMessage::c2sSyn());
        }
    } else if (state == KCP_STATE::UP) {
        // lastPingTime is not set when the link comes up, so the first ping can leave on the first
        // pump in UP; later ones wait until more than 3000 ms have passed.
        if (now - lastPingTime > static_cast<uint32_t>(PING_INTERVAL_TIME)) {
            lastPingTime = now;
            UdpSend(UdpMessage::c2sPing(mFd.load(), mToken.load()));
        }
    }
}

void KcpSocket::ReportConnect(int result) {
    if (!connectCallback) return;
    auto report = connectCallback;  // the callback may connect again and replace it
    report(result);
}

// Runs on either thread, whereas connectCallback belongs to the main thread, so the failure is
// only flagged here and reported by a pump.
void KcpSocket::FailHandshake() {
    if (IsHandshake(kcpState.load())) mHandshakeFailed.store(true);
}

void KcpSocket::ReportFailedHandshake() {
    // The exchange clears the flag as it reads it, so one failure is not reported by two pumps.
    if (mHandshakeFailed.exchange(false)) ReportConnect(CONNECT_FLAG_TIMEOUT);
}

void KcpSocket::SocketClose(bool nInitiativeCloseSocket) {
    {
        // Both locks are held, mKcpLock first as the lock order demands. Engine calls test for UP
        // under mKcpLock, so none starts on this link once DOWN is stored.
        std::lock_guard<std::recursive_mutex> kcpLock(mKcpLock);
        mFd.store(0);
        mToken.store(0);
        kcpState.store(KCP_STATE::DOWN);
        std::lock_guard<std::recursive_mutex> socketLock(mSocketLock);
        mState.store(nInitiativeCloseSocket ? ModuleState::EXIT : ModuleState::CLOSE);
        // mKcp is left in place: a failed send can bring us here from inside the engine's own
        // output, where destroying it would be fatal. StartKcp replaces it at the next handshake.
        mUdpSocket.reset();  // the descriptor closes once the other thread has let go too
        mIPEndPoint = {};
    }
    Wake();
}

void KcpSocket::SocketReset(bool nInitiativeCloseSocket) {
    {
        std::lock_guard<std::recursive_mutex> lock(mSocketLock);
        const ModuleState state = mState.load();
        if (state == ModuleState::CLOSE || state == ModuleState::EXIT) return;
        // Claims the close while the lock is held, so when both threads fail at once only one goes
        // on. The lock is released before SocketClose, which takes mKcpLock first; keeping it
        // would reverse the lock order.
        mState.store(ModuleState::CLOSE);
    }
    SocketClose(nInitiativeCloseSocket);
    mUnpackTool.Clear();
}

void KcpSocket::OnApplicationPause(bool vPause) {
    ModuleState expected = vPause ? ModuleState::NORMAL : ModuleState::PAUSE;
    // Only NORMAL and PAUSE are exchanged, so a pause or resume cannot bring a CLOSE or EXIT link
    // back to life.
    if (mState.compare_exchange_strong(expected, vPause ? ModuleState::PAUSE : ModuleState::NORMAL) && vPause)
        mMessageCounter.Show("KcpSocket");
}

bool KcpSocket::isWaitLarge(int vCurWaitSend) {
    std::lock_guard<std::recursive_mutex> lock(mKcpLock);
    bool dead = false;
    if (vCurWaitSend < mWaitSend) {
        mWaitSendIncr = 0;
    } else if (vCurWaitSend > WAIT_SEND_LARGE && vCurWaitSend > mWaitSend) {
        // An equal count neither adds nor clears. Rising by one per pass from 120, the count 121
        // is the first rise and 151 the 31st, which returns true.
        dead = ++mWaitSendIncr > WAIT_SEND_INCR_MAX;
    }
    mWaitSend = vCurWaitSend;
    return dead;
}

void KcpSocket::KcpNoDelay(int nodelay, int interval, int resend, int nc) {
    std::lock_guard<std::recursive_mutex> lock(mKcpLock);
    if (!mKcp) return;
    // Zero or less becomes -1, which KCP reads as leaving the mode unchanged, so this can turn
    // no-delay on but not off. The settings last until StartKcp builds the next engine with its
    // own.
    mKcp->NoDelay(nodelay > 0 ? nodelay : -1, interval, resend, nc);
    if (nodelay > 0) mKcp->SetMinRto(30);
}

void KcpSocket::KcpSetMinrto(uint32_t rto) {
    std::lock_guard<std::recursive_mutex> lock(mKcpLock);
    if (mKcp) mKcp->SetMinRto(rto);
}

// On success only the socket is replaced: fd, token, engine and kcpState stay, so an UP link
// carries on over the new one. A failure goes to the last connect callback as -1.
void KcpSocket::OnUdpDown() { StartUdpSocket(); }

void KcpSocket::OnDestroy() {
    mState.store(ModuleState::EXIT);
    // This replaces EXIT with CLOSE, so it is StopThread's flag that makes sure the loop thread
    // ends.
    SocketClose(false);
    StopThread();
}

// Only asks the thread to end; the join is left to the destructor or the next EnsureLoopThread, so
// the caller does not block here.
void KcpSocket::StopThread() {
    if (!mThreadAlive.load()) return;
    runningReceive.store(false);
    Wake();
}

void KcpSocket::Wake() {
    {
        std::lock_guard<std::mutex> lock(mWakeLock);
        ++mWakeSeq;
    }
    mWake.notify_all();
}

void KcpSocket::WaitForWake(int ms) {
    std::unique_lock<std::mutex> lock(mWakeLock);
    const uint64_t seen = mWakeSeq;
    // A spurious wake-up does not end the wait, as the number must have changed or the thread been
    // told to stop. The timeout bounds it, so a state change is noticed even without a Wake.
    mWake.wait_for(lock, std::chrono::milliseconds(ms), [&] { return mWakeSeq != seen || !runningReceive.load(); });
}

void KcpSocket::ReceiveLoop() {
    {
        // Scoped to the inner block, so the thread has detached before mThreadAlive turns false.
        android::ScopedThreadAttach attach;
        for (;;) {
            ModuleState state;
            {
                std::lock_guard<std::mutex> lock(mWakeLock);
                state = mState.load();
                if (!runningReceive.load() || state == ModuleState::EXIT) {
                    mThreadExiting = true;
                    break;
                }
            }
            if (!IsRunning(state)) {
                WaitForWake(kIdleWaitMs);
                continue;
            }
            bool hasSocket;
            {
                std::lock_guard<std::recursive_mutex> lock(mSocketLock);
                hasSocket = mUdpSocket != nullptr;
            }
            if (!hasSocket) {
                WaitForWake(kIdleWaitMs);
                continue;
            }
            if (Drain(loopRecvBuffer) == DrainEnd::Error) {
                // As in UdpSend, the failure is flagged before the reset wipes the handshake
                // state. The next pass then finds CLOSE and idles.
                FailHandshake();
                SocketReset(false);
                continue;
            }
            bool dead = false;
            int waiting = 0;
            {
                std::lock_guard<std::recursive_mutex> lock(mKcpLock);
                if (mKcp && kcpState.load() == KCP_STATE::UP) {
                    const uint32_t now = mClock();
                    // The signed difference keeps the test right across a clock wrap: now 5
                    // against a due time of 4294967290 gives 11, so the update is due.
                    if (mNeedUpdateFlag || static_cast<int32_t>(now - mNextUpdateTime) >= 0) {
                        mKcp->Update(now);
                        mNextUpdateTime = mKcp->Check(now);
                        mNeedUpdateFlag = false;
                    }
                    UnpackFromEngine(loopRecvBuffer);
                    waiting = mKcp->WaitSnd();
                    dead = isWaitLarge(waiting);
                }
            }
            if (dead) {
                Debug::LogErrorFormat("[KcpSocket] link dead: {0} segments unacknowledged", waiting);
                // No callback runs for a dead link; the owner sees it as CLOSE through
                // IsOffConnected.
                SocketReset(false);
            } else {
                WaitForWake(KCP_UPDATE_INTERVAL);
            }
        }
    }
    mThreadAlive.store(false);
}

}  // namespace BX::Network::skynet
