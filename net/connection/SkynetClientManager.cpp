/*
 * Connects scripts to a game server by handing each transport callbacks that share one
 * ConnectRecord. A result comes back through that record into the OnTcp and OnKcp reactions, which
 * call script functions, start a reconnect or switch from KCP to TCP. Calls that can reach a
 * script function hold a CallDepth, so a script may replace the transports or drop the manager
 * while they are still on the stack; the clean-up waits for the outermost call. CreateObject has
 * to run before Connect, which otherwise returns without calling anything.
 */
#include "net/connection/SkynetClientManager.h"

#include <chrono>
#include <exception>
#include <thread>

#include "foundation/debug/Debug.h"
#include "net/kcp/KcpSocket.h"
#include "net/tcp/TcpSocket.h"

namespace BX::Network {

using skynet::ConnState;
using skynet::KcpSocket;
using skynet::ModuleState;
using skynet::TcpSocket;

std::unique_ptr<SkynetClientManager> SkynetClientManager::mInstance;

namespace {

// The scripts' receive function behind a guard: whatever the function does, the call
// returns to the transport, which then gives every buffer of the list back to the pool.
class GuardedReceive final : public ScriptFunction {
public:
    explicit GuardedReceive(ScriptFunctionRef inner) : inner_(std::move(inner)) {}
    bool Call(std::span<const ScriptValue> args, ScriptValue* result) override {
        try {
            return inner_->Call(args, result);
        } catch (const std::exception& e) {
            Debug::LogErrorFormat("[SkynetClientManager] receive function failed: {0}", e.what());
        } catch (...) {
            Debug::LogError("[SkynetClientManager] receive function failed");
        }
        // Reached only after a throw, which is thus reported to the transport as a failed call.
        return false;
    }
    bool IsValid() const override { return inner_->IsValid(); }
    const ScriptFunctionRef& Inner() const { return inner_; }

private:
    ScriptFunctionRef inner_;
};

// Null stays null, so a guard never wraps an empty function and can use inner_ unchecked. A
// function that is already guarded is not wrapped twice.
ScriptFunctionRef Guard(ScriptFunctionRef fn) {
    if (!fn || dynamic_cast<GuardedReceive*>(fn.get())) return fn;
    return std::make_shared<GuardedReceive>(std::move(fn));
}

}  // namespace

// Counts the calls of the manager that are running. When the outermost one returns, the
// transports left behind are joined, and a manager forgotten meanwhile is deleted.
class SkynetClientManager::CallDepth {
public:
    explicit CallDepth(SkynetClientManager& m) : m_(m) { ++m_.depth_; }
    // Must be the last thing to happen in a call, hence the first local in each method: the
    // manager may be gone afterwards. If a script calls DestroyInstance under BXUpdate (depth 1),
    // TcpConnectResult (2) and OnTcpConnect (3), the two inner ends only count down and the
    // manager is deleted when BXUpdate returns.
    ~CallDepth() {
        if (--m_.depth_ != 0) return;
        m_.ReapRetired();
        if (m_.destroyPending_) delete &m_;
    }
    CallDepth(const CallDepth&) = delete;
    CallDepth& operator=(const CallDepth&) = delete;

private:
    SkynetClientManager& m_;
};

// Transports left behind by CreateObject or a forgotten instance: already closed and told
// to end their threads; destroying them joins the threads.
struct SkynetClientManager::Retired {
    std::unique_ptr<TcpSocket> tcp;
    std::unique_ptr<KcpSocket> kcp;
};

// One made by each Connect: what the transports' callbacks refer to.
struct SkynetClientManager::ConnectRecord {
    std::string ip;
    int port = 0;
    ScriptFunctionRef onRecvFunc;
    ScriptFunctionRef onConnectFunc;
    ScriptFunctionRef tcpReconnectCallBack;
    ScriptFunctionRef tcpConnectCallBack;
    MODE curMode = MODE::TCP;
    // Not owned: the manager holds the record and the transports whose callbacks hold it too.
    SkynetClientManager* manager = nullptr;

    void TcpDisconnectAction() {
        CallDepth depth(*manager);
        manager->OnTcpDisconnect(tcpReconnectCallBack);
    }
    void TcpConnectResult(int flag) {
        CallDepth depth(*manager);
        manager->OnTcpConnect(flag, onConnectFunc, tcpConnectCallBack);
    }
    void KcpDisconnectAction() {
        CallDepth depth(*manager);
        manager->OnKcpDisconnect(nullptr);
    }
    // A time-out is not reported to the scripts here; they hear of a failure only if the TCP
    // attempt that follows fails as well.
    void KcpConnectResult(int flag) {
        CallDepth depth(*manager);
        if (flag == KcpSocket::CONNECT_FLAG_NORMAL || flag == KcpSocket::CONNECT_FLAG_HAS_CONNECTED) {
            CallScript(onConnectFunc);
        } else if (flag == KcpSocket::CONNECT_FLAG_TIMEOUT) {
            manager->FallBackToTcp(*this);
        }
    }
};

// Defined here because the types behind the unique_ptr members are incomplete in the header.
SkynetClientManager::SkynetClientManager() = default;

SkynetClientManager::~SkynetClientManager() {
    // Both transports are told to end before either is joined, so their threads can wind down side
    // by side.
    CloseTransports(tcpSocket.get(), kcpSocket.get());
    // The explicit resets matter: the sockets are declared ahead of the script functions and
    // records, so by default they would be destroyed after them, with threads possibly still
    // running.
    tcpSocket.reset();  // joins the threads
    kcpSocket.reset();
    retired_.clear();
}

// ---- instance ----

SkynetClientManager* SkynetClientManager::Instance() {
    if (!mInstance) mInstance = std::make_unique<SkynetClientManager>();
    return mInstance.get();
}

void SkynetClientManager::DestroyInstance() {
    if (!mInstance) return;
    // After the release mInstance is null, so a call of Instance from here on makes a new manager
    // even while the old one waits for its deletion.
    SkynetClientManager* m = mInstance.release();
    if (m->depth_ > 0) {
        // Called from inside one of its calls (a script function): the manager goes when
        // that call returns, so nothing running still uses it.
        m->destroyPending_ = true;
        return;
    }
    delete m;
}

bool SkynetClientManager::HasInstance() { return mInstance != nullptr; }

// Resets the settings as well, so SetFailCallback, SetAutoReconnect and SetKcpPortDiff belong
// after this call. The login callback, token and fd survive it.
void SkynetClientManager::CreateObject() {
    CallDepth depth(*this);
    // The old transports are set aside rather than overwritten, since one of them may be further
    // up the stack, running the callback that led here.
    RetireTransports();
    tcpSocket = std::make_unique<TcpSocket>(transportClock_);
    kcpSocket = std::make_unique<KcpSocket>(transportClock_);
    tcpRecord_.reset();
    kcpRecord_.reset();
    _connectFailFunc = nullptr;
    _disconnectFunc = nullptr;
    _autoReconnect = false;
    kcpPortDiff = 0;
    use = USE::NONE;
    mode = MODE::TCP;
}

void SkynetClientManager::RetireTransports() {
    if (!tcpSocket && !kcpSocket) return;
    CloseTransports(tcpSocket.get(), kcpSocket.get());
    auto r = std::make_unique<Retired>();
    r->tcp = std::move(tcpSocket);
    r->kcp = std::move(kcpSocket);
    retired_.push_back(std::move(r));
}

void SkynetClientManager::ReapRetired() {
    // Destroying a transport joins its thread; never done while one of its calls runs.
    retired_.clear();
}

void SkynetClientManager::CloseTransports(TcpSocket* tcp, KcpSocket* kcp) {
    if (tcp) tcp->OnDestroy();
    if (kcp) kcp->OnDestroy();
}

// One deadline covers both threads, so the wait is at most about 3000 ms in total, not for each.
// After a time-out the threads are still joined when the transports are destroyed.
void SkynetClientManager::WaitForThreads(TcpSocket* tcp, KcpSocket* kcp) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kThreadEndWaitMs);
    while ((tcp && tcp->IsReceiveThreadRunning()) || (kcp && kcp->IsReceiveThreadRunning())) {
        if (std::chrono::steady_clock::now() >= end) {
            Debug::LogError("[SkynetClientManager] a receive thread did not end in time");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// ---- settings ----

void SkynetClientManager::SetFailCallback(ScriptFunctionRef connectFailCallback, ScriptFunctionRef disconnectCallback) {
    // Set these before Connect: the KCP branch tells its transport at Init whether a disconnect
    // function exists, and a later change does not update that flag.
    _connectFailFunc = std::move(connectFailCallback);
    _disconnectFunc = std::move(disconnectCallback);
}

// ---- connect ----

void SkynetClientManager::Connect(const std::string& ip, int port, ScriptFunctionRef onRecvFunc,
                                  ScriptFunctionRef onConnectFunc, MODE nMode, ScriptFunctionRef tcpReconnectCallBack,
                                  ScriptFunctionRef tcpConnectCallBack, ScriptFunctionRef /*kcpStateUpCallBack*/) {
    CallDepth depth(*this);
    auto record = std::make_shared<ConnectRecord>();
    record->ip = ip;
    record->port = port;
    record->onRecvFunc = Guard(std::move(onRecvFunc));
    record->onConnectFunc = std::move(onConnectFunc);
    record->tcpReconnectCallBack = std::move(tcpReconnectCallBack);
    record->tcpConnectCallBack = std::move(tcpConnectCallBack);
    // A DEFAULT request is resolved now: after CreateObject, or after a fall-back, it means TCP.
    record->curMode = nMode == MODE::DEFAULT ? mode : nMode;
    record->manager = this;
    ConnectWith(record, record->curMode);
}

void SkynetClientManager::ConnectWith(const std::shared_ptr<ConnectRecord>& record, MODE curMode) {
    switch (curMode) {
        case MODE::KCP:
        case MODE::AUTO: {
            if (!kcpSocket) return;
            // The routing and the record are set before the transport starts, so a callback
            // arriving early already finds them in place.
            use = USE::KCP;
            kcpRecord_ = record;
            // With port 9000 and kcpPortDiff 10 the handshake goes to UDP port 9010. The callbacks
            // share ownership of the record, which therefore outlives a later Connect that
            // replaces kcpRecord_.
            kcpSocket->Init(record->ip, record->port + kcpPortDiff, record->onRecvFunc,
                            [record] { record->KcpDisconnectAction(); }, _disconnectFunc != nullptr);
            kcpSocket->Connect(kKcpConnectTimeoutMs, [record](int flag) { record->KcpConnectResult(flag); });
            return;
        }
        case MODE::TCP: {
            if (!tcpSocket) return;
            use = USE::TCP;
            tcpRecord_ = record;
            tcpSocket->Init(record->ip, record->port, record->onRecvFunc, [record] { record->TcpDisconnectAction(); });
            // A link that is already up is kept and not dialled again: the connect function runs
            // at once, and tcpConnectCallBack does not.
            if (tcpSocket->IsConnected()) {
                CallScript(record->onConnectFunc);
            } else {
                tcpSocket->Connect(kTcpConnectTimeoutMs, [record](int flag) { record->TcpConnectResult(flag); });
            }
            return;
        }
        // Reached by values outside the enum through the int overload, such as 7. The transport in
        // use and both records stay unchanged.
        default: Debug::LogError("Connect failure: no available network"); return;
    }
}

void SkynetClientManager::FallBackToTcp(ConnectRecord& record) {
    record.curMode = MODE::TCP;
    // Makes the switch last: later Connect calls with DEFAULT go straight to TCP.
    mode = MODE::TCP;
    use = USE::TCP;
    // The same host, port (without kcpPortDiff), receive and connect functions; the
    // reconnect and TCP-connect functions are kept as well.
    auto tcp = std::make_shared<ConnectRecord>(record);
    ConnectWith(tcp, MODE::TCP);
    // KCP is closed through its own pointer because CloseSocket follows use, which by now names
    // TCP. The object itself stays, as this runs inside its callback.
    if (kcpSocket) {
        kcpSocket->SocketClose(false);
        kcpSocket->StopThread();
    }
}

// ---- routing ----

bool SkynetClientManager::IsConnected() const {
    // Scripts can set use themselves, so it may name a transport that was never created; that
    // counts as not connected.
    switch (use) {
        case USE::KCP: return kcpSocket && kcpSocket->IsConnected();
        case USE::TCP: return tcpSocket && tcpSocket->IsConnected();
        default: return false;
    }
}

void SkynetClientManager::Send(std::span<const uint8_t> package, int length) {
    CallDepth depth(*this);
    // With no transport in use the package is dropped without a report.
    if (use == USE::KCP && kcpSocket) {
        kcpSocket->KcpSend(package);
    } else if (use == USE::TCP && tcpSocket) {
        tcpSocket->Send(package, length);
    }
}

void SkynetClientManager::Disconnect() {
    CallDepth depth(*this);
    if (use == USE::KCP && kcpSocket) {
        kcpSocket->SocketClose(false);
    } else if (use == USE::TCP && tcpSocket) {
        if (!tcpSocket->IsConnected()) tcpSocket->SocketClose(false);
    }
}

void SkynetClientManager::CloseSocket() {
    CallDepth depth(*this);
    if (use == USE::KCP && kcpSocket) {
        kcpSocket->SocketClose(false);
    } else if (use == USE::TCP && tcpSocket) {
        tcpSocket->SocketClose(false);
    }
}

void SkynetClientManager::SocketReset(bool nInitiativeCloseSocket) {
    CallDepth depth(*this);
    if (use == USE::KCP && kcpSocket) {
        kcpSocket->SocketReset(nInitiativeCloseSocket);
    } else if (use == USE::TCP && tcpSocket) {
        tcpSocket->SocketReset(nInitiativeCloseSocket);
    }
}

void SkynetClientManager::RunDisconnectAction() {
    if (use == USE::KCP && kcpSocket && kcpRecord_) {
        // The local copy keeps the record alive while its action runs, since a script function
        // called from it may connect again and replace kcpRecord_.
        auto record = kcpRecord_;
        record->KcpDisconnectAction();
    } else if (use == USE::TCP && tcpSocket && tcpRecord_) {
        auto record = tcpRecord_;
        record->TcpDisconnectAction();
    }
}

void SkynetClientManager::ForceReconnect() {
    CallDepth depth(*this);
    // The close comes first so that the action starts from a closed link. Whether a reconnect
    // follows depends on _autoReconnect; without it the scripts' disconnect function is called
    // instead.
    CloseSocket();
    RunDisconnectAction();
}

void SkynetClientManager::ReConnect() {
    CallDepth depth(*this);
    if (use == USE::NONE || IsConnected()) return;
    RunDisconnectAction();
}

void SkynetClientManager::ReLogin() {
    CallDepth depth(*this);
    // The manager never changes token and fd; it passes on what the scripts stored there.
    CallScript(_reLoginCallBack, token, fd);
}

ConnectStutas SkynetClientManager::getCurSocketStatus() const {
    ModuleState state;
    bool connected;
    if (use == USE::KCP && kcpSocket) {
        state = kcpSocket->State();
        connected = kcpSocket->IsConnected();
    } else if (use == USE::TCP && tcpSocket) {
        state = tcpSocket->State();
        connected = tcpSocket->IsConnected();
    } else {
        return ConnectStutas::INIT;
    }
    // CLOSE is tested first and wins over the connected flag; any other state without a link reads
    // as CONNECTING.
    if (state == ModuleState::CLOSE) return ConnectStutas::DOWN;
    return connected ? ConnectStutas::UP : ConnectStutas::CONNECTING;
}

void SkynetClientManager::BXUpdate() {
    if (use == USE::NONE) return;  // the idle pump before any connect
    CallDepth depth(*this);
    // Only the transport named by use is pumped, so after a fall-back KCP gets no updates until
    // use names it again.
    if (use == USE::KCP && kcpSocket) {
        kcpSocket->BXUpdate();
    } else if (use == USE::TCP && tcpSocket) {
        tcpSocket->BXUpdate();
    }
}

void SkynetClientManager::OnApplicationPause(bool vPause) {
    CallDepth depth(*this);
    if (use == USE::KCP && kcpSocket) {
        kcpSocket->OnApplicationPause(vPause);
    } else if (use == USE::TCP && tcpSocket) {
        tcpSocket->OnApplicationPause(vPause);
    }
}

void SkynetClientManager::OnDestroy() {
    CallDepth depth(*this);
    // Closes both transports, whichever is in use, and blocks the caller while their threads end.
    // The objects remain until CreateObject or the destructor joins them.
    CloseTransports(tcpSocket.get(), kcpSocket.get());
    WaitForThreads(tcpSocket.get(), kcpSocket.get());
}

void SkynetClientManager::OnApplicationQuit() { OnDestroy(); }

// ---- reactions ----

void SkynetClientManager::OnTcpConnect(int vFlag, const ScriptFunctionRef& networkManagerOnConnectFunc,
                                       const ScriptFunctionRef& connectCallBack) {
    CallDepth depth(*this);
    if (vFlag == TcpSocket::CALLBACK_FLAG_NORMAL) {
        // The general connect function runs before the TCP-specific one; scripts can rely on that
        // order.
        CallScript(networkManagerOnConnectFunc);
        CallScript(connectCallBack);
    } else {
        CallScript(_connectFailFunc, vFlag);
    }
}

void SkynetClientManager::OnTcpReConnect(int vFlag, const ScriptFunctionRef& reconnectCallBack) {
    CallDepth depth(*this);
    if (vFlag == TcpSocket::CALLBACK_FLAG_NORMAL) {
        CallScript(reconnectCallBack, token, fd);
    } else {
        // A failed reconnect is not retried here: it goes to the disconnect function, not to
        // _connectFailFunc.
        OnDisconnect();
    }
}

void SkynetClientManager::OnDisconnect() {
    CallDepth depth(*this);
    CallScript(_disconnectFunc);
}

void SkynetClientManager::OnTcpDisconnect(const ScriptFunctionRef& reconnectCallBack) {
    CallDepth depth(*this);
    if (!_autoReconnect) {
        OnDisconnect();
        return;
    }
    if (!tcpSocket) return;
    // Scripts can call this directly while KCP is in use, so the routing is moved to the link
    // about to be dialled.
    use = USE::TCP;
    // A connect still pending (an earlier reconnect, or the scripts' own) goes on and
    // reports; a second one would only cut it off.
    if (tcpSocket->ConnectionState() == ConnState::CONNECTING) return;
    // No new Init is made, so the target of the last one applies. The function is captured by
    // value because the parameter may refer into a record that is replaced before the result
    // arrives.
    tcpSocket->Connect(kReconnectTimeoutMs, [this, reconnectCallBack](int flag) { OnTcpReConnect(flag, reconnectCallBack); });
}

void SkynetClientManager::OnKcpDisconnect(const ScriptFunctionRef& /*reconnectCallBack*/) {
    CallDepth depth(*this);
    if (!_autoReconnect) {
        OnDisconnect();
        return;
    }
    if (!kcpSocket) return;
    use = USE::KCP;
    auto record = kcpRecord_;
    // The result takes the same path as a first connect: success calls the original connect
    // function, and a time-out falls back to TCP. The record is null if scripts call this before
    // any KCP connect.
    kcpSocket->Connect(kReconnectTimeoutMs, [record](int flag) {
        if (record) record->KcpConnectResult(flag);
    });
}

}  // namespace BX::Network
