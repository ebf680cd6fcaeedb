/*
 * Runs one TCP connection over a non-blocking descriptor. Open makes it, BeginConnect starts the
 * handshake, PollConnect is asked again until that settles, and then Receive and SendAll move
 * bytes. Since the descriptor itself does not wait, the waits go through PollOne, and errno values
 * leave as NetError through MapErrno. Only Open and Close change fd_, a plain int, while
 * connected_ and shutDown_ are atomics that another thread may read or set during a call.
 */
#include "platform/net/StreamSocket.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace engine::net {
namespace {

// poll() on one descriptor, retrying after signals with the time that is left.
int PollOne(int fd, short events, int timeoutMs, short* revents) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        pollfd p{fd, events, 0};
        int wait = timeoutMs;
        if (timeoutMs > 0) {
            // With timeoutMs 500 and a signal after 200 ms, the next poll waits about 300 ms. A
            // passed deadline gives 0, since a negative wait would have no limit.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            wait = left > 0 ? static_cast<int>(left) : 0;
        }
        const int rc = ::poll(&p, 1, wait);
        if (rc < 0 && errno == EINTR) continue;
        if (revents) *revents = p.revents;
        return rc;
    }
}

}  // namespace

StreamSocket::~StreamSocket() { Close(); }

NetError StreamSocket::Open(int family) {
    Close();
    connected_.store(false);
    // Close leaves this flag alone; if it stayed set, Receive on the new descriptor would give
    // Closed at once.
    shutDown_.store(false);
    fd_ = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd_ < 0) return MapErrno(errno);
    const int one = 1;
    if (::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one)) != 0) {
        // errno is read before Close, whose own system call may overwrite it.
        const NetError error = MapErrno(errno);
        Close();
        return error;
    }
    return NetError::None;
}

NetError StreamSocket::BeginConnect(const SocketAddress& address) {
    if (fd_ < 0 || address.IsEmpty()) return NetError::Invalid;
    int rc;
    do {
        rc = ::connect(fd_, address.Raw(), address.RawLength());
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        connected_.store(true, std::memory_order_release);
        return NetError::None;
    }
    return MapErrno(errno);
}

ConnectProgress StreamSocket::PollConnect(NetError* error) {
    if (IsConnected()) return ConnectProgress::Connected;
    if (fd_ < 0) {
        if (error) *error = NetError::Invalid;
        return ConnectProgress::Failed;
    }
    short revents = 0;
    const int rc = PollOne(fd_, POLLOUT, 0, &revents);
    if (rc < 0) {
        if (error) *error = MapErrno(errno);
        return ConnectProgress::Failed;
    }
    if (rc == 0) return ConnectProgress::Pending;
    // Writable means the connect has ended, not that it worked. SO_ERROR holds the outcome, and
    // reading it clears it.
    int soError = 0;
    socklen_t len = sizeof(soError);
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &soError, &len) != 0) soError = errno;
    if (soError == 0 && (revents & (POLLERR | POLLHUP)) == 0) {
        connected_.store(true, std::memory_order_release);
        return ConnectProgress::Connected;
    }
    if (error) *error = soError ? MapErrno(soError) : NetError::Other;
    return ConnectProgress::Failed;
}

NetError StreamSocket::Available(int& bytes) const {
    bytes = 0;
    if (fd_ < 0) return NetError::Invalid;
    int n = 0;
    if (::ioctl(fd_, FIONREAD, &n) != 0) return MapErrno(errno);
    bytes = n;
    return NetError::None;
}

NetError StreamSocket::Receive(std::span<uint8_t> into, size_t& received, int timeoutMs) {
    received = 0;
    // An empty buffer is refused because recv would return 0 for it, which below means the end of
    // the stream.
    if (fd_ < 0 || into.empty()) return NetError::Invalid;
    if (WasShutDown()) {
        connected_.store(false, std::memory_order_release);
        return NetError::Closed;
    }
    short revents = 0;
    const int rc = PollOne(fd_, POLLIN, timeoutMs, &revents);
    if (rc == 0) return NetError::TimedOut;
    NetError result = NetError::None;
    if (rc < 0) {
        result = MapErrno(errno);
    } else {
        ssize_t n;
        do {
            n = ::recv(fd_, into.data(), into.size(), MSG_DONTWAIT);
        } while (n < 0 && errno == EINTR);
        if (n > 0) {
            received = static_cast<size_t>(n);
            return NetError::None;
        }
        if (n == 0) {
            result = NetError::Closed;
        } else {
            result = MapErrno(errno);
            if (result == NetError::WouldBlock) return NetError::TimedOut;  // woken without data
        }
    }
    // A Shutdown from another thread during the wait decides the result: whatever error the read
    // gave, the caller gets Closed.
    if (WasShutDown()) result = NetError::Closed;
    connected_.store(false, std::memory_order_release);
    return result;
}

NetError StreamSocket::SendAll(std::span<const uint8_t> bytes, int stallTimeoutMs, size_t* sent) {
    size_t done = 0;
    NetError result = NetError::None;
    if (fd_ < 0) result = NetError::Invalid;
    while (result == NetError::None && done < bytes.size()) {
        // If send takes 4 of 10 bytes, done becomes 4 and the next call offers the other 6.
        // MSG_NOSIGNAL turns a broken connection into an EPIPE error instead of a SIGPIPE signal.
        const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        const NetError error = n < 0 ? MapErrno(errno) : NetError::Other;
        if (error != NetError::WouldBlock) {
            result = error;
            break;
        }
        short revents = 0;
        // The stall limit applies afresh to each wait, not to the whole call. When poll reports an
        // error condition, the loop runs again and send returns the error itself.
        const int rc = PollOne(fd_, POLLOUT, stallTimeoutMs, &revents);
        if (rc == 0) result = NetError::TimedOut;
        else if (rc < 0) result = MapErrno(errno);
    }
    if (sent) *sent = done;
    // This covers a timeout too: the peer may hold only part of the data by then.
    if (result != NetError::None) connected_.store(false, std::memory_order_release);
    return result;
}

void StreamSocket::Shutdown() {
    // The flag is set before the system call, so a Receive woken by it already finds WasShutDown
    // true and reports Closed.
    shutDown_.store(true, std::memory_order_release);
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

void StreamSocket::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    connected_.store(false, std::memory_order_release);
}

SocketAddress StreamSocket::LocalAddress() const {
    sockaddr_storage storage{};
    socklen_t len = sizeof(storage);
    if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&storage), &len) != 0) return {};
    return SocketAddress::FromSystem(reinterpret_cast<const sockaddr*>(&storage), len);
}

}  // namespace engine::net
