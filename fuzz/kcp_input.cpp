// Feeds arbitrary datagrams to the KCP engine: Input must reject or take them without
// crashing, leaking or delivering a message larger than the bytes that came in.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/kcp/Kcp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    // The conv comes from the input so that whole segments get past the conv check.
    uint32_t conv;
    std::memcpy(&conv, data, 4);
    const uint8_t mode = data[4];
    data += 5;
    size -= 5;

    kcp::Kcp k(conv);
    size_t sent = 0;
    k.SetOutput([&](const uint8_t*, int n) {
        if (n <= 0 || n > 4096) std::abort();
        sent += size_t(n);
    });
    if (mode & 1) k.NoDelay(1, 10, 2, 1);
    if (mode & 2) k.WndSize(32, 32);
    if (mode & 4) k.SetMtu(50 + (mode >> 3) * 8);

    uint32_t now = (mode & 0x80) ? 0xFFFFF000u : 0;
    k.Update(now);
    static std::vector<uint8_t> buf(1 << 18);  // holds the largest message (127 fragments)
    size_t taken = 0;
    // Each chunk: one length byte, then that many bytes as one datagram.
    while (size > 0) {
        const size_t n = std::min<size_t>(data[0], size - 1);
        k.Input(data + 1, long(n));
        taken += n;
        data += 1 + n;
        size -= 1 + n;
        now += 7;
        k.Update(now);
        for (int r; (r = k.Recv(buf.data(), int(buf.size()))) >= 0;) {
            if (size_t(r) > taken) std::abort();
        }
        const uint8_t msg[3] = {1, 2, 3};
        k.Send(msg, 3);
        (void)k.Check(now);
        (void)k.WaitSnd();
    }
    return 0;
}
