#pragma once
// A TCP client socket. It is non-blocking from Open on: the connect is started and
// then polled (once per frame by its owner), receives wait on poll() for a bounded or
// unbounded time, and SendAll completes partial writes itself.
//
// Threads: one thread may Receive while another sends, polls or shuts the socket
// down. Close (or destruction) must not race with any other call, so owners that
// share a socket between threads hold it by shared_ptr and only Shutdown it: the
// descriptor closes when the last holder lets go.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/net/NetError.h"
#include "platform/net/SocketAddress.h"

namespace engine::net {

enum class ConnectProgress { Pending, Connected, Failed };

class StreamSocket {
public:
    StreamSocket() = default;
    ~StreamSocket();
    StreamSocket(const StreamSocket&) = delete;
    StreamSocket& operator=(const StreamSocket&) = delete;

    // A new non-blocking TCP socket of the family (AF_INET or AF_INET6) with the send
    // delay turned off (TCP_NODELAY). An open socket is closed first.
    NetError Open(int family);
    bool IsOpen() const { return fd_ >= 0; }
    int Handle() const { return fd_; }

    // Starts connecting: None when the connect completed at once, InProgress while it
    // runs, otherwise the error.
    NetError BeginConnect(const SocketAddress& address);
    // Judges a started connect without waiting. On Failed, *error (when given) says why.
    ConnectProgress PollConnect(NetError* error = nullptr);
    // True from a completed connect until a send or receive fails or the stream ends.
    bool IsConnected() const { return connected_.load(std::memory_order_acquire); }

    // Bytes waiting to be read (FIONREAD).
    NetError Available(int& bytes) const;

    // Waits up to timeoutMs (-1: no limit) until bytes arrive, then reads what is there,
    // at most into.size() bytes. None with received >= 1; TimedOut when nothing came;
    // Closed at the end of the stream or after Shutdown; otherwise the error. Any
    // result but None and TimedOut marks the socket as no longer connected.
    NetError Receive(std::span<uint8_t> into, size_t& received, int timeoutMs);

    // Writes every byte, waiting for room when the socket's buffer is full. Gives
    // TimedOut when no byte could be written for stallTimeoutMs (-1: no limit). Any
    // error marks the socket as no longer connected; sent tells how far it got.
    NetError SendAll(std::span<const uint8_t> bytes, int stallTimeoutMs, size_t* sent = nullptr);

    // Shuts both directions down (errors ignored) and wakes a blocked Receive.
    void Shutdown();
    bool WasShutDown() const { return shutDown_.load(std::memory_order_acquire); }

    // Closes the descriptor. Only for a socket no other thread is using.
    void Close();

    // The local address (after a connect), for tests and logs.
    SocketAddress LocalAddress() const;

private:
    int fd_ = -1;
    std::atomic<bool> connected_{false};
    std::atomic<bool> shutDown_{false};
};

}  // namespace engine::net
