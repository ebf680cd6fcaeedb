// The KCP socket's datagram intake: arbitrary datagrams from the server's own address
// reach a connected socket over 127.0.0.1 (the tests' loopback server speaks the
// handshake). Each record of the input is a flags byte, a length byte and that many
// bytes: flags bit 0 puts the connection's token in front (a segment the engine takes),
// bit 1 puts the control word 0 and the fd in front (a reset that matches), bit 2 has the
// client send a message first; the high bits move the driven clock. The socket must drop
// or take every datagram without a sanitizer report, deliver no message longer than the
// bytes sent, and reconnect after a reset.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/engine/Log.h"
#include "tests/net/kcp/KcpHarness.h"

using namespace kcpharness;

namespace {

void PutWord(Bytes& b, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

struct Link {
    TestServer server;
    Client client;
};

std::unique_ptr<Link> Connect() {
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto link = std::make_unique<Link>();
        if (Handshake(link->client, link->server)) return link;
    }
    std::abort();  // the loopback handshake itself failed: nothing to fuzz
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<Link> link = [] {
        engine::Log::SetConsoleLevel(99);
        return Connect();
    }();
    if (!link->client.kcp.IsConnected()) {
        // A reset ended the link: the same socket connects again (quick, since its engine
        // already exists and the pump drains the handshake); a new one if that fails.
        Client& c = link->client;
        c.results.clear();
        c.Connect();
        if (!PumpUntil(c, link->server, [&] { return !c.results.empty(); }, 0, nullptr, 2000) || c.results.back() != 0)
            link = Connect();
    }
    Client& c = link->client;
    TestServer& s = link->server;
    c.received.clear();
    c.counts.clear();
    s.datagrams.clear();
    s.messages.clear();

    size_t sent = 0;
    while (size >= 2) {
        const uint8_t flags = data[0];
        const size_t n = std::min<size_t>(data[1], size - 2);
        Bytes d(data + 2, data + 2 + n);
        data += 2 + n;
        size -= 2 + n;
        if ((flags & 1) && d.size() >= 4) PutWord(d, 0, uint32_t(s.token));
        if ((flags & 2) && d.size() >= 8) {
            PutWord(d, 0, 0);
            PutWord(d, 4, uint32_t(s.fd));
        }
        if (flags & 4) c.kcp.KcpSend(Text("ping"));
        c.now.fetch_add(flags >> 3);
        s.SendRaw(d);
        sent += d.size();
        c.kcp.BXUpdate();
    }
    s.Pump(c.now.load());  // takes what the client sent, so its socket never fills
    c.kcp.BXUpdate();
    for (const Bytes& m : c.received)
        if (m.size() > sent) std::abort();
    return 0;
}
