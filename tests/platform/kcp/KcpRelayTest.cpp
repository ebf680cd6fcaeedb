// Two engines over a simulated link that drops, reorders, duplicates and delays
// datagrams: every message arrives once, whole and in order.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <random>

#include "tests/platform/kcp/KcpTestUtil.h"

using namespace kcptest;

namespace {

// Both ends are built with this number, since KCP accepts a datagram only when its conversation
// number matches.
constexpr uint32_t kConv = 4242;

// One direction of the link, on the simulated clock.
class Lane {
public:
    // Fixed seeds make the losses, copies and delays repeat from run to run.
    Lane(uint32_t seed, double loss, double dup) : rng_(seed), loss_(loss), dup_(dup) {}
    // Loss is decided once for the datagram, before duplication, and each copy then draws its own
    // delay. One put at 100 with delay 60 arrives after one put at 110 with delay 5.
    void Put(const uint8_t* d, int n, uint32_t now) {
        if (Chance(loss_)) return;
        const int copies = Chance(dup_) ? 2 : 1;
        for (int i = 0; i < copies; ++i) {
            const uint32_t at = now + std::uniform_int_distribution<uint32_t>(5, 60)(rng_);  // reorders
            // The bytes are copied because the datagram outlives the output callback that supplied
            // them.
            inFlight_.emplace(at, Bytes(d, d + n));
        }
    }
    void Deliver(uint32_t now, kcp::Kcp& to) {
        while (!inFlight_.empty() && inFlight_.begin()->first <= now) {
            const Bytes b = std::move(inFlight_.begin()->second);
            inFlight_.erase(inFlight_.begin());
            // A fatal failure here returns from Deliver alone, so the caller has to check for it.
            ASSERT_EQ(to.Input(b.data(), long(b.size())), 0);
        }
    }

private:
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    std::mt19937 rng_;
    double loss_, dup_;
    std::multimap<uint32_t, Bytes> inFlight_;
};

enum class Settings { Default, Normal, Fast, Transport };

void Apply(kcp::Kcp& k, Settings s) {
    switch (s) {
        case Settings::Default: break;
        case Settings::Normal: k.NoDelay(0, 10, 0, 0); break;
        case Settings::Fast: k.NoDelay(1, 10, 2, 1); break;
        case Settings::Transport:
            k.NoDelay(1, 20, 2, 1);
            // The receive window stays at 128 segments despite the 32 asked for, which the stall
            // test below counts on.
            k.WndSize(32, 32);
            break;
    }
}

Bytes MessageFor(int i) {
    // Messages 0, 37, 74 and so on are empty. The others have 1 to 3500 bytes: message 1 has 977 +
    // 1 = 978.
    const size_t size = i % 37 == 0 ? 0 : size_t((i * 977) % 3500) + 1;  // up to 3 fragments
    Bytes m(size);
    for (size_t j = 0; j < size; ++j) m[j] = uint8_t(i * 31 + j);
    // The fill repeats for indices 256 apart, so the index is written in front to keep such
    // messages distinct.
    if (size >= 4) std::memcpy(m.data(), &i, 4);
    return m;
}

struct RelayCase {
    Settings settings;
    double loss;
    uint32_t stallFrom = 0, stallTo = 0;  // the reader stops reading in between
};

// A single clock moves one millisecond per pass and drives both ends and both lanes, so no real
// time is spent waiting. The output callbacks capture it by reference and stamp each datagram with
// the current tick.
void RunRelay(const RelayCase& c, int messages) {
    kcp::Kcp a(kConv), b(kConv);
    Apply(a, c.settings);
    Apply(b, c.settings);
    Lane ab(11, c.loss, 0.05), ba(29, c.loss, 0.05);
    uint32_t now = 0;
    a.SetOutput([&](const uint8_t* d, int n) { ab.Put(d, n, now); });
    b.SetOutput([&](const uint8_t* d, int n) { ba.Put(d, n, now); });
    int sent = 0, received = 0;
    Bytes buf(8192);
    const uint32_t limit = 600000;  // simulated ms
    for (; now < limit && received < messages; ++now) {
        ab.Deliver(now, b);
        ba.Deliver(now, a);
        if (::testing::Test::HasFatalFailure()) return;
        // Keep a bounded backlog, as a sender pacing itself would.
        while (sent < messages && a.WaitSnd() < 64) {
            const Bytes m = MessageFor(sent++);
            ASSERT_EQ(a.Send(m.data(), int(m.size())), 0);
        }
        a.Update(now);
        b.Update(now);
        // Only reading pauses; delivery, acknowledgement and updates go on.
        if (now >= c.stallFrom && now < c.stallTo) continue;
        // A negative result means no whole message is ready. Zero is a valid length, and message 0
        // is empty, so the loop must accept it.
        for (int n; (n = b.Recv(buf.data(), int(buf.size()))) >= 0;) {
            const Bytes want = MessageFor(received);
            ASSERT_EQ(size_t(n), want.size()) << "message " << received;
            ASSERT_TRUE(std::equal(want.begin(), want.end(), buf.begin())) << "message " << received;
            ++received;
        }
    }
    EXPECT_EQ(received, messages) << "stopped at simulated ms " << now;
    // A message delivered twice would still be waiting here.
    EXPECT_EQ(b.PeekSize(), -1) << "nothing beyond the last message";
    EXPECT_FALSE(a.IsDead());
}

// The names must follow the order of the Settings enumerators. Setting and loss together keep each
// name unique, as in "Fast_20pct", and gtest allows no percent sign in it.
std::string CaseName(const ::testing::TestParamInfo<RelayCase>& info) {
    static const char* names[] = {"Default", "Normal", "Fast", "Transport"};
    return std::string(names[int(info.param.settings)]) + "_" + std::to_string(int(info.param.loss * 100)) + "pct";
}

class KcpRelay : public ::testing::TestWithParam<RelayCase> {};

TEST_P(KcpRelay, EveryMessageArrivesOnceWholeAndInOrder) { RunRelay(GetParam(), 400); }

INSTANTIATE_TEST_SUITE_P(Loss, KcpRelay,
                         ::testing::Values(RelayCase{Settings::Default, 0.0}, RelayCase{Settings::Default, 0.05},
                                           RelayCase{Settings::Default, 0.20}, RelayCase{Settings::Normal, 0.20},
                                           RelayCase{Settings::Fast, 0.0}, RelayCase{Settings::Fast, 0.05},
                                           RelayCase{Settings::Fast, 0.20}, RelayCase{Settings::Transport, 0.0},
                                           RelayCase{Settings::Transport, 0.05}, RelayCase{Settings::Transport, 0.20}),
                         CaseName);

TEST(KcpRelayStall, AReaderThatStopsFillsTheWindowAndTheStreamResumes) {
    // 8 s without reading: the 128-segment receive window fills, the sender waits on
    // window probes, and the stream goes on once the reader drains the queue.
    RunRelay(RelayCase{Settings::Transport, 0.05, 100, 8100}, 300);
}

}  // namespace
