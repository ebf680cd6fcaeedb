#pragma once
// A non-blocking UDP socket of one address family. Receives never wait (a test or a
// loop that wants to wait uses WaitReadable with a bound), report the source address
// and say when a datagram was larger than the buffer given.
//
// Threads: one thread may receive while others send; Close must not race with any
// other call, so owners that share a socket between threads hold it by shared_ptr and
// the descriptor closes when the last holder lets go.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/net/NetError.h"
#include "platform/net/SocketAddress.h"

namespace engine::net {

struct Datagram {
    size_t size = 0;         // bytes written into the buffer
    bool truncated = false;  // the datagram was longer than the buffer; the rest is lost
    SocketAddress from;
};

class UdpSocket {
public:
    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // A new non-blocking datagram socket of the family (AF_INET or AF_INET6); an open
    // socket is closed first.
    NetError Open(int family);
    bool IsOpen() const { return fd_ >= 0; }
    // Binds to a local address (port 0: any free port). Servers and tests use it.
    NetError Bind(const SocketAddress& local);
    SocketAddress LocalAddress() const;

    // Sends one datagram. None when the whole datagram was handed to the system.
    NetError SendTo(std::span<const uint8_t> bytes, const SocketAddress& to);
    // Reads one waiting datagram into `into`. None with `got` filled in; WouldBlock when
    // nothing is waiting; otherwise the error.
    NetError ReceiveFrom(std::span<uint8_t> into, Datagram& got);
    // Waits up to timeoutMs until a datagram is waiting: None, TimedOut, or the error.
    NetError WaitReadable(int timeoutMs) const;

    void Close();

private:
    int fd_ = -1;
};

// True when both addresses name the same family, address and port.
bool SameEndpoint(const SocketAddress& a, const SocketAddress& b);

}  // namespace engine::net
