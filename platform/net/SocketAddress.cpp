/*
 * Holds an IPv4 or IPv6 address in one storage block and picks the layout by address family. Both
 * factories go through FromSystem, which leaves the result empty for anything else.
 */
#include "platform/net/SocketAddress.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>

namespace engine::net {

SocketAddress SocketAddress::FromSystem(const sockaddr* addr, socklen_t len) {
    SocketAddress out;
    if (!addr) return out;
    // The length must cover the whole structure, because the copy below reads all of it.
    const bool v4 = addr->sa_family == AF_INET && len >= static_cast<socklen_t>(sizeof(sockaddr_in));
    const bool v6 = addr->sa_family == AF_INET6 && len >= static_cast<socklen_t>(sizeof(sockaddr_in6));
    if (!v4 && !v6) return out;
    // Takes the structure's own size, not len, so a longer input cannot overrun the storage.
    out.len_ = v4 ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
    std::memcpy(&out.storage_, addr, out.len_);
    return out;
}

SocketAddress SocketAddress::Loopback4(uint16_t port) {
    sockaddr_in in{};
    in.sin_family = AF_INET;
    // Port and address are stored in network byte order; Port() converts back.
    in.sin_port = htons(port);
    in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return FromSystem(reinterpret_cast<const sockaddr*>(&in), sizeof(in));
}

uint16_t SocketAddress::Port() const {
    if (Family() == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(&storage_)->sin_port);
    if (Family() == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(&storage_)->sin6_port);
    return 0;
}

// Does nothing on an address that is neither IPv4 nor IPv6.
void SocketAddress::SetPort(uint16_t port) {
    if (Family() == AF_INET) reinterpret_cast<sockaddr_in*>(&storage_)->sin_port = htons(port);
    if (Family() == AF_INET6) reinterpret_cast<sockaddr_in6*>(&storage_)->sin6_port = htons(port);
}

std::string SocketAddress::ToString() const {
    char text[INET6_ADDRSTRLEN] = {};
    if (Family() == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&storage_)->sin_addr, text, sizeof(text));
        return std::string(text) + ":" + std::to_string(Port());
    }
    if (Family() == AF_INET6) {
        // The brackets keep the address's own colons apart from the port's: loopback with port 80
        // reads "[::1]:80".
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&storage_)->sin6_addr, text, sizeof(text));
        // Appended piece by piece: GCC 12 misreads "[" + std::string(...) as an
        // overlapping copy (-Wrestrict) in optimised builds.
        std::string out = "[";
        out += text;
        out += "]:";
        out += std::to_string(Port());
        return out;
    }
    return "";
}

}  // namespace engine::net
