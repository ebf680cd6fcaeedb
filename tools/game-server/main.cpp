// game-server: the demo's local game server (see README.md).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/kcp/Kcp.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Set by the handler and tested at the top of each Run round, which a signal or the 10 ms poll
// timeout brings round soon.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

uint32_t NowMs() {
    using namespace std::chrono;
    // The cut to 32 bits makes the value wrap about every 49.7 days, so only differences between
    // readings are meaningful.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Reads little-endian: E8 03 00 00 gives 1000. The cast on the top byte keeps a value of 0x80 or
// more from being shifted into the sign bit of an int.
uint32_t Word(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
void PutWord(Bytes& b, uint32_t w) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(w >> (8 * i)));
}

// Takes whole frames off the front of a stream buffer; each body is answered framed.
void Echo(Bytes& stream, Bytes& out) {
    // Counts the bytes consumed, so the buffer is erased once at the end and not per frame.
    size_t at = 0;
    while (stream.size() - at >= 2) {
        // The two-byte little-endian length excludes itself. Given 03 00 a b c 02 00 d, the first
        // frame is echoed and at becomes 5; the second needs two body bytes but has one, so its
        // three bytes stay for the next call. A zero length is echoed as a bare header.
        const size_t n = stream[at] | (stream[at + 1] << 8);
        if (stream.size() - at - 2 < n) break;
        out.push_back(static_cast<uint8_t>(n));
        out.push_back(static_cast<uint8_t>(n >> 8));
        out.insert(out.end(), stream.begin() + static_cast<long>(at + 2), stream.begin() + static_cast<long>(at + 2 + n));
        at += 2 + n;
    }
    stream.erase(stream.begin(), stream.begin() + static_cast<long>(at));
}

// One client of the datagram side. The fd is a number handed out by this server, not a descriptor.
// The link stays null until the client acknowledges its id and token, and stream keeps an
// unfinished frame between pumps.
struct KcpPeer {
    uint32_t fd = 0;
    uint32_t token = 0;
    sockaddr_in addr{};
    std::unique_ptr<kcp::Kcp> link;
    Bytes stream;
};

// Echoes framed messages over TCP and KCP on one port, all from a single thread, so nothing is
// locked. Open must succeed before Run. Each round of Run reads the ready sockets, then pumps
// every KCP link; both transports pass their bytes through Echo.
class Server {
public:
    bool Open(uint16_t port, bool kcp) {
        kcp_ = kcp;
        tcp_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(tcp_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        sockaddr_in in{};
        in.sin_family = AF_INET;
        // Loopback only: other machines cannot connect.
        in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        in.sin_port = htons(port);
        if (::bind(tcp_, reinterpret_cast<sockaddr*>(&in), sizeof(in)) != 0 || ::listen(tcp_, 16) != 0) return false;
        socklen_t len = sizeof(in);
        ::getsockname(tcp_, reinterpret_cast<sockaddr*>(&in), &len);
        // Port 0 lets the system choose, so the real number is read back; the UDP socket then
        // binds the same address and port.
        port_ = ntohs(in.sin_port);
        udp_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        return ::bind(udp_, reinterpret_cast<sockaddr*>(&in), sizeof(in)) == 0;
    }
    uint16_t Port() const { return port_; }

    void Run() {
        while (!g_stop) {
            // Rebuilt each round because clients come and go. Slots 0 and 1 are the listening and
            // datagram sockets, and clients follow from 2.
            std::vector<pollfd> fds = {{tcp_, POLLIN, 0}, {udp_, POLLIN, 0}};
            for (const auto& [fd, stream] : tcpPeers_) fds.push_back({fd, POLLIN, 0});
            // The 10 ms limit keeps the KCP links updated when no traffic arrives. An interrupted
            // poll goes back to the stop test.
            if (::poll(fds.data(), fds.size(), 10) < 0) continue;
            if (fds[0].revents & POLLIN) Accept();
            if (fds[1].revents & POLLIN) Datagram();
            // Walks the snapshot and not the map, since TcpRead may erase the entry. A client
            // accepted this round is first polled in the next.
            for (size_t i = 2; i < fds.size(); ++i)
                if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) TcpRead(fds[i].fd);
            const uint32_t now = NowMs();
            for (auto& [id, peer] : kcpPeers_) Pump(peer, now);
        }
    }

private:
    void Accept() {
        const int fd = ::accept4(tcp_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) tcpPeers_[fd] = {};
    }
    void TcpRead(int fd) {
        uint8_t buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
        // Zero is an orderly close and negative an error; both drop the client with any partial
        // frame.
        if (n <= 0) {
            ::close(fd);
            tcpPeers_.erase(fd);
            return;
        }
        Bytes& stream = tcpPeers_[fd];
        stream.insert(stream.end(), buf, buf + n);
        Bytes out;
        Echo(stream, out);
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
        // SIGPIPE that would end the process.
        if (!out.empty()) ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
    }
    void SendTo(const sockaddr_in& to, const Bytes& b) {
        ::sendto(udp_, b.data(), b.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    }
    void Datagram() {
        uint8_t buf[65536];
        sockaddr_in from{};
        socklen_t len = sizeof(from);
        const ssize_t n = ::recvfrom(udp_, buf, sizeof(buf), 0, reinterpret_cast<sockaddr*>(&from), &len);
        // The shortest valid datagram is three words. With KCP off the datagram has still been
        // read, so poll does not report it again.
        if (n < 12 || !kcp_) return;
        static const uint8_t kSyn[14] = {0, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 'w', 'o', 'r', 'l', 'd'};
        if (n == 14 && std::memcmp(buf, kSyn, 14) == 0) {
            // Each hello gets a new id, even from a known address. The first client is sent the
            // words 3, 1, 1001.
            KcpPeer& p = kcpPeers_[++lastFd_];
            p.fd = lastFd_;
            p.token = 1000 + lastFd_;
            p.addr = from;
            Bytes syn;
            for (uint32_t w : {3u, p.fd, p.token}) PutWord(syn, w);
            SendTo(from, syn);
            return;
        }
        auto it = kcpPeers_.find(Word(buf));
        if (it == kcpPeers_.end()) return;
        KcpPeer& p = it->second;
        // Replies follow the latest source address, so a client may change port and keep its link.
        p.addr = from;
        if (n == 12 && Word(buf + 4) == 2) {  // the acknowledgement: the link starts
            // A repeated acknowledgement is answered again but leaves the running link alone.
            if (!p.link) Start(p);
            Bytes ack;
            for (uint32_t w : {4u, 0u, 0u}) PutWord(ack, w);
            SendTo(from, ack);
        } else if (n == 12) {
            // A ping keeps the peer's address fresh; clients expect no answer.
        } else if (p.link) {
            // The leading id word is this server's own prefix, so it is removed before KCP sees
            // the packet.
            p.link->Input(buf + 4, n - 4);
        }
    }
    void Start(KcpPeer& p) {
        p.link = std::make_unique<kcp::Kcp>(p.token);
        p.link->NoDelay(1, 10, 2, 1);
        p.link->WndSize(128, 128);
        // Capturing p by reference relies on std::map never moving its elements and on peers not
        // being erased. The address is read at send time, so it is the current one.
        p.link->SetOutput([this, &p](const uint8_t* d, int len) { SendTo(p.addr, Bytes(d, d + len)); });
        p.link->Update(NowMs());
    }
    void Pump(KcpPeer& p, uint32_t now) {
        if (!p.link) return;
        p.link->Update(now);
        Bytes buf(1 << 16);
        for (int n; (n = p.link->Recv(buf.data(), static_cast<int>(buf.size()))) >= 0;) {
            // A KCP message need not match a frame: bytes are appended so that a frame split over
            // two messages is joined before Echo answers it.
            p.stream.insert(p.stream.end(), buf.begin(), buf.begin() + n);
            Bytes out;
            Echo(p.stream, out);
            if (!out.empty()) {
                p.link->Send(out.data(), static_cast<int>(out.size()));
                // Sends the answer now instead of leaving it for a later Update.
                p.link->Flush();
            }
        }
    }

    int tcp_ = -1;
    int udp_ = -1;
    uint16_t port_ = 0;
    bool kcp_ = true;
    uint32_t lastFd_ = 0;
    std::map<int, Bytes> tcpPeers_;
    std::map<uint32_t, KcpPeer> kcpPeers_;
};

}  // namespace

int main(int argc, char** argv) {
    uint16_t port = 0;
    bool kcp = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // A --port without a value falls through to the usage text.
        if (a == "--port" && i + 1 < argc) port = static_cast<uint16_t>(std::atoi(argv[++i]));
        else if (a == "--no-kcp") kcp = false;
        else {
            std::fprintf(stderr, "usage: game-server [--port N] [--no-kcp]\n");
            return 2;
        }
    }
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    Server server;
    if (!server.Open(port, kcp)) {
        std::fprintf(stderr, "game-server: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    // Prints the bound port, which is how a caller learns it when the default 0 was used.
    std::printf("game_server=127.0.0.1:%u\n", server.Port());
    std::fflush(stdout);
    server.Run();
    return 0;
}
