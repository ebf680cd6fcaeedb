#pragma once
// SkynetClientManager: the game-server connection as the scripts see it. It owns one TCP
// transport and one KCP-over-UDP transport, routes every call to the transport in use,
// turns the transports' results into calls of script functions, falls back from KCP to
// TCP when the KCP handshake fails, and can reconnect by itself after a lost link.
//
// Entry points of the frame loop (main thread):
//   SkynetClientManager::Instance()->BXUpdate()   once per frame, after the timers and
//                                                 before the current state's update
//   OnApplicationPause(bool), OnApplicationQuit()  (SkynetManagerWrapper forwards them)
//
// A plain object with a static instance of its own. Everything runs on the main thread
// and takes no lock; the transports hand their results to the main thread and call the
// callbacks below holding no lock of theirs, so script functions may send, close or
// connect from inside them.
//
// Beyond the transports' plain routing, this class mends four things:
//  - a send (or any disconnect action) while an automatic TCP reconnect is still
//    pending starts no second connect: the pending one keeps running and reports;
//  - the fall-back from KCP to TCP keeps the connect's TCP reconnect and TCP-connect
//    functions, so a link that fell back still reconnects and reports as asked;
//  - a second CreateObject, DestroyInstance and the destruction of a manager close the
//    transports they leave behind and join their threads (once no call of this manager
//    is running, so a script function may call them from a transport's callback);
//  - the receive function is called through a guard: a function that throws is logged
//    and counted as failed, and the transport still returns every pooled buffer.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/stream/MillisecondClock.h"
#include "platform/script/ScriptFunction.h"

namespace BX::Network {

namespace skynet {
class TcpSocket;
class KcpSocket;
}  // namespace skynet

// The transport in use.
enum class USE : int { NONE = 0, TCP = 1, KCP = 2 };
// The requested transport; DEFAULT means "the manager's mode". KCP and AUTO behave alike.
enum class MODE : int { DEFAULT = -1, TCP = 0, KCP = 1, AUTO = 2 };
// getCurSocketStatus: INIT no transport in use, CONNECTING not connected, UP connected,
// DOWN closed. WAIT is never produced.
enum class ConnectStutas : int { INIT = -1, CONNECTING = 0, UP = 1, DOWN = 2, WAIT = 3 };

class SkynetClientManager {
public:
    static constexpr int kKcpConnectTimeoutMs = 3000;
    static constexpr int kTcpConnectTimeoutMs = 5000;
    static constexpr int kReconnectTimeoutMs = 5000;
    // How long quit and destruction wait for the receive threads to end.
    static constexpr int kThreadEndWaitMs = 3000;

    // ---- script-visible fields ----
    int fd = 0;
    int token = 0;
    int kcpPortDiff = 0;
    USE use = USE::NONE;
    MODE mode = MODE::TCP;
    std::unique_ptr<skynet::KcpSocket> kcpSocket;
    std::unique_ptr<skynet::TcpSocket> tcpSocket;

    // A separate manager without transports (what scripts get by constructing one).
    SkynetClientManager();
    // Closes the transports and joins their threads.
    ~SkynetClientManager();
    SkynetClientManager(const SkynetClientManager&) = delete;
    SkynetClientManager& operator=(const SkynetClientManager&) = delete;

    // The shared instance, made on first use (no transports until CreateObject).
    static SkynetClientManager* Instance();
    // Forgets the shared instance; its transports are closed and their threads joined
    // (at once, or when the call of the instance that is running returns).
    static void DestroyInstance();
    static bool HasInstance();

    // New TCP and KCP transports (the earlier ones closed and joined), both fail
    // functions cleared, no automatic reconnect, kcpPortDiff 0, use NONE, mode TCP.
    void CreateObject();

    void SetFailCallback(ScriptFunctionRef connectFailCallback, ScriptFunctionRef disconnectCallback);
    void SetAutoReconnect(bool v) { _autoReconnect = v; }
    void SetKcpPortDiff(int diff) { kcpPortDiff = diff; }
    void setLoginCallBack(ScriptFunctionRef reLoginCallBack) { _reLoginCallBack = std::move(reLoginCallBack); }

    // nMode DEFAULT uses `mode`; TCP connects with a 5000 ms time-out, KCP and AUTO
    // start a handshake on UDP port + kcpPortDiff with 3000 ms and fall back to TCP on
    // its failure; any other mode logs "Connect failure: no available network".
    // kcpStateUpCallBack is not used.
    void Connect(const std::string& ip, int port, ScriptFunctionRef onRecvFunc, ScriptFunctionRef onConnectFunc,
                 MODE nMode, ScriptFunctionRef tcpReconnectCallBack = nullptr, ScriptFunctionRef tcpConnectCallBack = nullptr,
                 ScriptFunctionRef kcpStateUpCallBack = nullptr);
    void Connect(const std::string& ip, int port, ScriptFunctionRef onRecvFunc, ScriptFunctionRef onConnectFunc, int nMode,
                 ScriptFunctionRef tcpReconnectCallBack = nullptr, ScriptFunctionRef tcpConnectCallBack = nullptr,
                 ScriptFunctionRef kcpStateUpCallBack = nullptr) {
        Connect(ip, port, std::move(onRecvFunc), std::move(onConnectFunc), static_cast<MODE>(nMode),
                std::move(tcpReconnectCallBack), std::move(tcpConnectCallBack), std::move(kcpStateUpCallBack));
    }

    bool IsConnected() const;

    // KCP: the whole array (length not used); TCP: the first `length` bytes (all when
    // length < 1); NONE: nothing.
    void Send(std::span<const uint8_t> package, int length);
    void Send(std::string_view package, int length) {
        Send(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(package.data()), package.size()), length);
    }

    // KCP: SocketClose(false); TCP: SocketClose(false) only when not connected.
    void Disconnect();
    // SocketClose(false) on the transport in use.
    void CloseSocket();
    // KCP: the transport's SocketReset; TCP: SocketClose only when not connected.
    void SocketReset(bool nInitiativeCloseSocket);
    // Closes the transport in use, then runs its disconnect action.
    void ForceReconnect();
    // Runs the disconnect action of the transport in use when it is not connected.
    void ReConnect();
    // _reLoginCallBack(token, fd).
    void ReLogin();
    ConnectStutas getCurSocketStatus() const;

    // The per-frame pump of the transport in use.
    void BXUpdate();
    void OnApplicationPause(bool vPause);
    // For each transport: EXIT, SocketClose(false), its thread asked to end; then waits
    // (up to kThreadEndWaitMs) until both threads have ended.
    void OnDestroy();
    void OnApplicationQuit();

    // ---- the reactions to the transports' results (also visible to scripts) ----
    void OnTcpConnect(int vFlag, const ScriptFunctionRef& networkManagerOnConnectFunc, const ScriptFunctionRef& connectCallBack);
    void OnTcpReConnect(int vFlag, const ScriptFunctionRef& reconnectCallBack);
    void OnDisconnect();
    void OnTcpDisconnect(const ScriptFunctionRef& reconnectCallBack);
    void OnKcpDisconnect(const ScriptFunctionRef& reconnectCallBack);

    // ---- not visible to scripts ----
    // The millisecond clock the transports made by later CreateObject calls run on
    // (tests drive it; default: the system clock).
    void SetTransportClock(skynet::MillisecondClock clock) { transportClock_ = std::move(clock); }
    bool AutoReconnect() const { return _autoReconnect; }
    // Transports left behind and not yet joined (0 outside a running call).
    size_t RetiredCount() const { return retired_.size(); }

private:
    struct ConnectRecord;
    struct Retired;
    class CallDepth;

    void ConnectWith(const std::shared_ptr<ConnectRecord>& record, MODE curMode);
    void FallBackToTcp(ConnectRecord& record);
    void RunDisconnectAction();
    void RetireTransports();
    void ReapRetired();
    static void CloseTransports(skynet::TcpSocket* tcp, skynet::KcpSocket* kcp);
    static void WaitForThreads(skynet::TcpSocket* tcp, skynet::KcpSocket* kcp);

    ScriptFunctionRef _connectFailFunc;
    ScriptFunctionRef _disconnectFunc;
    bool _autoReconnect = false;
    ScriptFunctionRef _reLoginCallBack;

    // The record of the last Connect on each transport: its disconnect action is the
    // transport's (ForceReconnect and ReConnect run it), its KCP connect result the
    // KCP transport's current connect callback.
    std::shared_ptr<ConnectRecord> tcpRecord_;
    std::shared_ptr<ConnectRecord> kcpRecord_;
    skynet::MillisecondClock transportClock_;

    int depth_ = 0;                // calls of this manager running (nested through callbacks)
    bool destroyPending_ = false;  // DestroyInstance ran during a call: delete at its end
    std::vector<std::unique_ptr<Retired>> retired_;

    static std::unique_ptr<SkynetClientManager> mInstance;
};

}  // namespace BX::Network
