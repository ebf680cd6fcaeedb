#pragma once
// An IPv4 or IPv6 socket address (address + port), as a plain value.
#include <cstdint>
#include <string>
#include <sys/socket.h>

namespace engine::net {

class SocketAddress {
public:
    SocketAddress() = default;
    // Copies len bytes of a system address; an unsupported family or length gives an
    // empty address.
    static SocketAddress FromSystem(const sockaddr* addr, socklen_t len);
    // 127.0.0.1:port.
    static SocketAddress Loopback4(uint16_t port);

    bool IsEmpty() const { return len_ == 0; }
    int Family() const { return IsEmpty() ? AF_UNSPEC : storage_.ss_family; }
    uint16_t Port() const;
    void SetPort(uint16_t port);
    // "1.2.3.4:80" or "[::1]:80"; "" when empty.
    std::string ToString() const;

    const sockaddr* Raw() const { return reinterpret_cast<const sockaddr*>(&storage_); }
    socklen_t RawLength() const { return len_; }

private:
    sockaddr_storage storage_{};
    socklen_t len_ = 0;
};

}  // namespace engine::net
