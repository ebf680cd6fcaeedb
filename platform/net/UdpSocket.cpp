/*
 * Sends and receives whole datagrams over one non-blocking descriptor. Open comes first, then Bind
 * where a fixed local address is wanted, after which SendTo and ReceiveFrom carry the peer's
 * address with each datagram. No connection state is kept, so a failed call leaves the socket open
 * for the next one. SameEndpoint lets a caller match a received source against a known peer.
 */
#include "platform/net/UdpSocket.h"

#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace engine::net {

UdpSocket::~UdpSocket() { Close(); }

NetError UdpSocket::Open(int family) {
    Close();
    if (family != AF_INET && family != AF_INET6) return NetError::Invalid;
    fd_ = ::socket(family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd_ < 0) return MapErrno(errno);
    return NetError::None;
}

NetError UdpSocket::Bind(const SocketAddress& local) {
    if (fd_ < 0 || local.IsEmpty()) return NetError::Invalid;
    if (::bind(fd_, local.Raw(), local.RawLength()) != 0) return MapErrno(errno);
    return NetError::None;
}

SocketAddress UdpSocket::LocalAddress() const {
    if (fd_ < 0) return {};
    sockaddr_storage ss{};
    socklen_t len = sizeof(ss);
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return {};
    return SocketAddress::FromSystem(reinterpret_cast<const sockaddr*>(&ss), len);
}

NetError UdpSocket::SendTo(std::span<const uint8_t> bytes, const SocketAddress& to) {
    if (fd_ < 0 || to.IsEmpty()) return NetError::Invalid;
    ssize_t rc;
    do {
        rc = ::sendto(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL, to.Raw(), to.RawLength());
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) return MapErrno(errno);
    // An empty span passes as well: 0 bytes sent equals size 0, so the result is None.
    return static_cast<size_t>(rc) == bytes.size() ? NetError::None : NetError::Other;
}

NetError UdpSocket::ReceiveFrom(std::span<uint8_t> into, Datagram& got) {
    got = Datagram{};
    if (fd_ < 0) return NetError::Invalid;
    sockaddr_storage ss{};
    iovec iov{into.data(), into.size()};
    msghdr msg{};
    msg.msg_name = &ss;
    msg.msg_namelen = sizeof(ss);
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    ssize_t rc;
    do {
        // recvmsg is used because it reports truncation in msg_flags. A 1500-byte datagram read
        // into 1200 bytes gives size 1200 and truncated true.
        rc = ::recvmsg(fd_, &msg, 0);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) return MapErrno(errno);
    // Zero is a valid size here, an empty datagram, and not the end of a stream as it is for TCP.
    got.size = static_cast<size_t>(rc);
    got.truncated = (msg.msg_flags & MSG_TRUNC) != 0;
    got.from = SocketAddress::FromSystem(reinterpret_cast<const sockaddr*>(&ss), msg.msg_namelen);
    return NetError::None;
}

NetError UdpSocket::WaitReadable(int timeoutMs) const {
    if (fd_ < 0) return NetError::Invalid;
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        const int rc = ::poll(&p, 1, timeoutMs);
        if (rc < 0 && errno == EINTR) continue;
        if (rc < 0) return MapErrno(errno);
        return rc == 0 ? NetError::TimedOut : NetError::None;
    }
}

void UdpSocket::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool SameEndpoint(const SocketAddress& a, const SocketAddress& b) {
    // An empty address matches nothing, not even another empty one. An IPv4 address and its
    // IPv6-mapped form differ in family, so they do not match either.
    if (a.IsEmpty() || b.IsEmpty() || a.Family() != b.Family() || a.Port() != b.Port()) return false;
    if (a.Family() == AF_INET) {
        return reinterpret_cast<const sockaddr_in*>(a.Raw())->sin_addr.s_addr ==
               reinterpret_cast<const sockaddr_in*>(b.Raw())->sin_addr.s_addr;
    }
    // Only the 16 address bytes are compared; the scope id and flow information take no part.
    return std::memcmp(&reinterpret_cast<const sockaddr_in6*>(a.Raw())->sin6_addr,
                       &reinterpret_cast<const sockaddr_in6*>(b.Raw())->sin6_addr, sizeof(in6_addr)) == 0;
}

}  // namespace engine::net
