#pragma once
// A TCP server on 127.0.0.1 that a test (or benchmark) starts for itself, with raw
// POSIX calls so it shares nothing with the code under test. Every wait is bounded.
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <span>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "foundation/pools/ByteBufferPool.h"

namespace bxtest {

inline bool WaitFd(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    int rc;
    do {
        rc = ::poll(&p, 1, timeoutMs);
    } while (rc < 0 && errno == EINTR);
    return rc > 0;
}

inline bool SendAllFd(int fd, std::span<const uint8_t> bytes, int timeoutMs = 5000) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            if (!WaitFd(fd, POLLOUT, timeoutMs)) return false;
        } else {
            return false;
        }
    }
    return true;
}

// Reads until exactly n bytes came, the peer closed, or timeoutMs passed without data.
inline std::vector<uint8_t> ReadBytes(int fd, size_t n, int timeoutMs = 5000) {
    std::vector<uint8_t> out;
    uint8_t chunk[65536];
    while (out.size() < n) {
        if (!WaitFd(fd, POLLIN, timeoutMs)) break;
        const ssize_t got = ::recv(fd, chunk, std::min(sizeof(chunk), n - out.size()), MSG_DONTWAIT);
        if (got > 0) out.insert(out.end(), chunk, chunk + got);
        else if (got == 0 || (errno != EAGAIN && errno != EINTR)) break;
    }
    return out;
}

// Everything that arrives within quietMs of silence (or until the peer closes).
inline std::vector<uint8_t> ReadAvailable(int fd, int quietMs) {
    std::vector<uint8_t> out;
    uint8_t chunk[4096];
    while (WaitFd(fd, POLLIN, quietMs)) {
        const ssize_t got = ::recv(fd, chunk, sizeof(chunk), MSG_DONTWAIT);
        if (got <= 0) break;
        out.insert(out.end(), chunk, chunk + got);
    }
    return out;
}

// Closes with a reset (RST) instead of an orderly close.
inline void ResetFd(int fd) {
    linger l{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof(l));
    ::close(fd);
}

inline void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

class LoopbackServer {
public:
    explicit LoopbackServer(int backlog = 16) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        in.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&in), sizeof(in));
        ::listen(fd_, backlog);
        socklen_t len = sizeof(in);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&in), &len);
        port_ = ntohs(in.sin_port);
    }
    ~LoopbackServer() { CloseFd(fd_); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    uint16_t Port() const { return port_; }
    int Handle() const { return fd_; }

    // One accepted connection (TCP_NODELAY on), or -1 after timeoutMs.
    int Accept(int timeoutMs = 5000) {
        if (!WaitFd(fd_, POLLIN, timeoutMs)) return -1;
        const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c >= 0) {
            const int one = 1;
            ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        }
        return c;
    }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

// A port on 127.0.0.1 with nobody listening (bound once, then released).
inline uint16_t UnusedPort() {
    LoopbackServer probe;
    return probe.Port();
}

// Echoes every byte of every connection back, one thread per server, until destroyed.
class EchoServer {
public:
    EchoServer() : thread_([this] { Run(); }) {}
    ~EchoServer() {
        stop_.store(true);
        thread_.join();
    }
    uint16_t Port() const { return server_.Port(); }

private:
    void Run() {
        int client = -1;
        uint8_t chunk[65536];
        while (!stop_.load()) {
            if (client < 0) {
                client = server_.Accept(20);
                continue;
            }
            if (!WaitFd(client, POLLIN, 20)) continue;
            const ssize_t n = ::recv(client, chunk, sizeof(chunk), MSG_DONTWAIT);
            if (n > 0) {
                SendAllFd(client, std::span<const uint8_t>(chunk, static_cast<size_t>(n)));
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                CloseFd(client);
            }
        }
        CloseFd(client);
    }

    LoopbackServer server_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A wall-clock bound for waiting on the kernel (never on a timer the test drives).
class Deadline {
public:
    explicit Deadline(int ms) : end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms)) {}
    bool Passed() const { return std::chrono::steady_clock::now() >= end_; }

private:
    std::chrono::steady_clock::time_point end_;
};

// Little-endian 32-bit words as bytes, and the word at a byte offset (0 past the end).
inline std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> b(4 * words.size());  // sized once: growing by push_back trips GCC 12's -Wstringop-overread
    size_t at = 0;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i) b[at++] = uint8_t(w >> (8 * i));
    return b;
}
inline uint32_t Word(const std::vector<uint8_t>& b, size_t at) {
    return b.size() < at + 4 ? 0 : b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

// Byte buffers lent out of the shared pool.
inline int PoolActive() {
    std::lock_guard<std::recursive_mutex> lock(BX::Pool::ByteBufferPool::poolLock);
    return BX::Pool::ByteBufferPool::ActiveCount();
}

// A non-blocking UDP socket on 127.0.0.1 at the given port (0: any).
class RawUdp {
public:
    explicit RawUdp(uint16_t port = 0) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        in.sin_port = htons(port);
        bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&in), sizeof(in)) == 0;
        socklen_t len = sizeof(in);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&in), &len);
        port_ = ntohs(in.sin_port);
    }
    ~RawUdp() { ::close(fd_); }
    RawUdp(const RawUdp&) = delete;
    RawUdp& operator=(const RawUdp&) = delete;

    bool Bound() const { return bound_; }
    uint16_t Port() const { return port_; }
    void SendTo(const std::vector<uint8_t>& b, uint16_t port) const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        ::sendto(fd_, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    }
    // One waiting datagram (and its source port), or false when none is waiting.
    bool Receive(std::vector<uint8_t>& out, uint16_t& fromPort) const {
        uint8_t buf[65536];
        sockaddr_in from{};
        socklen_t len = sizeof(from);
        const ssize_t n = ::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 0) return false;
        out.assign(buf, buf + n);
        fromPort = ntohs(from.sin_port);
        return true;
    }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
    bool bound_ = false;
};

}  // namespace bxtest
