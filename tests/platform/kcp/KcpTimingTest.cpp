// Timers on an injected clock: RTO estimate and back-off, fast resend, windows, check
// and update, and the wrap of the millisecond clock.
#include <gtest/gtest.h>

#include "tests/platform/kcp/KcpTestUtil.h"

using namespace kcptest;

namespace {

constexpr uint32_t kConv = 777;

// An engine with a capture and a hand-driven clock; Advance runs Update every step ms.
struct Rig {
    kcp::Kcp k{kConv};
    Capture cap;
    uint32_t now;
    explicit Rig(uint32_t start = 0) : now(start) {
        cap.Attach(k);
    }
    void Start() { k.Update(now); }
    void Advance(uint32_t ms, uint32_t step = 1) {
        for (uint32_t i = 0; i < ms; i += step) {
            now += step;
            k.Update(now);
        }
    }
    void Send(const std::string& s) { ASSERT_EQ(k.Send(Text(s).data(), int(s.size())), 0); }
    void AckFromPeer(uint32_t sn, uint32_t ts, uint32_t una = 0) {
        ASSERT_EQ(Feed(k, Segment(kConv, 82, 0, 128, ts, sn, una)), 0);
    }
    // Times (on the rig's clock) at which a PUSH with this sn went out, advancing until
    // `until` ms have passed.
    std::vector<uint32_t> SendTimesOf(uint32_t sn, uint32_t until) {
        std::vector<uint32_t> times;
        for (uint32_t i = 0; i < until; ++i) {
            cap.Clear();
            Advance(1);
            k.Flush();  // every millisecond, so resends show at their exact due time
            for (const auto& s : cap.Pushes())
                if (s.sn == sn) times.push_back(now);
        }
        return times;
    }
};

TEST(KcpTiming, UpdateFlushesOncePerIntervalAndCheckNamesTheNextFlush) {
    Rig r(1000);
    EXPECT_EQ(r.k.Check(1000), 1000u) << "before the first update, update is due at once";
    r.Start();  // interval 100
    EXPECT_EQ(r.k.Check(1000), 1100u);
    EXPECT_EQ(r.k.Check(1050), 1100u);
    r.Send("hi");
    r.k.Update(1050);
    EXPECT_TRUE(r.cap.datagrams.empty()) << "no flush before the interval";
    EXPECT_EQ(r.k.Check(1099), 1100u);
    r.k.Update(1100);
    ASSERT_EQ(r.cap.Pushes().size(), 1u);
    // In flight with RTO 200: the resend (1300) is later than the next flush (1200).
    EXPECT_EQ(r.k.Check(1150), 1200u);
    EXPECT_EQ(r.k.Check(1300), 1300u) << "overdue: now";
}

TEST(KcpTiming, CheckNamesAResendEarlierThanTheNextFlush) {
    Rig r(0);
    r.k.NoDelay(0, 5000, 0, 1);
    r.Start();
    r.Send("a");
    r.k.Flush();  // resend due at the initial RTO, 200, long before the flush at 5000
    EXPECT_EQ(r.k.Check(0), 200u);
    EXPECT_EQ(r.k.Check(150), 200u);
    EXPECT_EQ(r.k.Check(250), 250u);
}

struct RtoCase {
    int nodelay;
    std::vector<uint32_t> sends;  // times sn 1 goes out, sent at 1100 after a 100 ms sample
};

TEST(KcpTiming, RtoFromTheFirstSampleAndBackOff) {
    const RtoCase cases[] = {
        // rto = 100 + max(10, 4 * 50) = 300; doubled at each time-out.
        {0, {1100, 1400, 2000, 3200}},
        // no-delay: each time-out adds half.
        {1, {1100, 1400, 1850, 2525}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nodelay);
        Rig r(1000);
        r.k.NoDelay(c.nodelay, 10, 0, 1);
        r.Start();
        r.Send("first");
        r.k.Flush();
        r.Advance(100);
        r.AckFromPeer(0, 1000, 1);  // sample 100 ms
        r.cap.Clear();
        r.Send("second");
        r.k.Flush();
        ASSERT_EQ(r.cap.Pushes().size(), 1u);
        std::vector<uint32_t> times = {r.now};
        for (uint32_t t : r.SendTimesOf(1, c.sends.back() - r.now)) times.push_back(t);
        EXPECT_EQ(times, c.sends);
    }
}

TEST(KcpTiming, LaterSamplesAreSmoothed) {
    Rig r(0);
    r.k.NoDelay(0, 10, 0, 1);
    r.Start();
    r.Send("a");
    r.k.Flush();
    r.Advance(100);
    r.AckFromPeer(0, 0, 1);  // srtt 100, rttval 50
    r.Send("b");
    r.k.Flush();
    r.Advance(50);
    r.AckFromPeer(1, 100, 2);  // r 50: rttval (150 + 50) / 4 = 50, srtt (700 + 50) / 8 = 93
    r.cap.Clear();
    r.Send("c");
    r.k.Flush();
    const uint32_t sent = r.now;
    auto times = r.SendTimesOf(2, 400);
    ASSERT_FALSE(times.empty());
    EXPECT_EQ(times[0] - sent, 293u);  // 93 + 4 * 50
}

TEST(KcpTiming, HugeSamplesKeepTheRtoAtItsMaximum) {
    // A peer's ACKs echoing a ts close to 2^31 ms in the past: the estimate must not
    // overflow into a tiny RTO that floods the link with resends.
    Rig r(2100000000u);
    r.k.NoDelay(0, 10, 0, 1);
    r.Start();
    r.AckFromPeer(9, 1);  // nothing in flight with sn 9: only the RTT sample counts
    r.AckFromPeer(9, 1);
    r.Send("a");
    r.k.Flush();
    ASSERT_EQ(r.cap.Pushes().size(), 1u);
    EXPECT_TRUE(r.SendTimesOf(0, 2000).empty()) << "rto is 60000: no resend within 2 s";
}

TEST(KcpTiming, MinimumRtoIs30WithNoDelayAnd100Without) {
    for (int nodelay : {0, 1}) {
        SCOPED_TRACE(nodelay);
        Rig r(0);
        r.k.NoDelay(nodelay, 10, 0, 1);
        r.Start();
        r.Send("a");
        r.k.Flush();
        r.AckFromPeer(0, 0, 1);  // sample 0: rto = max(interval, 0) raised to the minimum
        r.cap.Clear();
        r.Send("b");
        r.k.Flush();
        auto times = r.SendTimesOf(1, 150);
        ASSERT_FALSE(times.empty());
        EXPECT_EQ(times[0], nodelay ? 30u : 100u);
    }
}

TEST(KcpTiming, FastResendAfterTwoLaterAcks) {
    for (int resend : {0, 2}) {
        SCOPED_TRACE(resend);
        Rig r(0);
        r.k.NoDelay(1, 20, resend, 1);
        r.Start();
        for (const char* m : {"m0", "m1", "m2", "m3"}) r.Send(m);
        r.k.Flush();
        ASSERT_EQ(r.cap.Pushes().size(), 4u);
        r.cap.Clear();
        r.Advance(5);
        r.AckFromPeer(1, 0);
        r.k.Flush();
        EXPECT_TRUE(r.cap.Pushes().empty()) << "one later ack is not enough";
        r.AckFromPeer(2, 0);
        r.k.Flush();
        const auto pushes = r.cap.Pushes();
        if (resend == 2) {
            ASSERT_EQ(pushes.size(), 1u);
            EXPECT_EQ(pushes[0].sn, 0u);
        } else {
            EXPECT_TRUE(pushes.empty()) << "fast resend off";
        }
    }
}

TEST(KcpTiming, FastResendIsLimitedToFiveTimesASegment) {
    Rig r(0);
    r.k.NoDelay(1, 5000, 1, 1);
    r.Start();
    for (int i = 0; i < 12; ++i) r.Send("m");
    r.k.Flush();
    r.cap.Clear();
    int resent = 0;
    for (uint32_t sn = 1; sn < 12; ++sn) {
        r.AckFromPeer(sn, 0);
        r.k.Flush();
        for (auto& s : r.cap.Pushes()) resent += s.sn == 0;
        r.cap.Clear();
    }
    EXPECT_EQ(resent, 5);
}

TEST(KcpTiming, WithoutCongestionWindowTheSendWindowIsInFlight) {
    struct Case {
        int nc;
        size_t first;
    };
    for (auto c : {Case{1, 32}, Case{0, 1}}) {
        SCOPED_TRACE(c.nc);
        Rig r(0);
        r.k.NoDelay(1, 20, 2, c.nc);
        r.Start();
        for (int i = 0; i < 40; ++i) r.Send("payload");
        r.k.Flush();
        EXPECT_EQ(r.cap.Pushes().size(), c.first);
        EXPECT_EQ(r.k.WaitSnd(), 40);
    }
}

TEST(KcpTiming, CongestionWindowGrowsAsAcksArrive) {
    Rig r(0);
    r.k.NoDelay(0, 10, 0, 0);
    r.Start();
    for (int i = 0; i < 20; ++i) r.Send("x");
    r.k.Flush();
    ASSERT_EQ(r.cap.Pushes().size(), 1u);
    r.cap.Clear();
    r.AckFromPeer(0, 0, 1);
    r.k.Flush();
    EXPECT_EQ(r.cap.Pushes().size(), 2u) << "slow start: one more per ack";
}

TEST(KcpTiming, TimeDifferencesAreSignedAcrossTheClockWrap) {
    Rig r(0xFFFFFFF0u);
    r.k.NoDelay(0, 10, 0, 1);
    r.Start();
    r.Send("a");
    r.k.Flush();
    r.Advance(116);  // clock wraps to 100
    ASSERT_EQ(r.now, 100u);
    r.AckFromPeer(0, 0xFFFFFFF0u, 1);  // sample 116 ms, not four billion
    r.cap.Clear();
    r.Send("b");
    r.k.Flush();
    auto times = r.SendTimesOf(1, 600);
    ASSERT_FALSE(times.empty());
    // rto = 116 + max(10, 4 * 58) = 348
    EXPECT_EQ(times[0] - 100u, 348u);

    // A segment sent just before the wrap is resent just after it, not at once or never.
    Rig w(0xFFFFFF80u);
    w.k.NoDelay(0, 10, 0, 1);
    w.Start();
    w.Send("c");
    w.k.Flush();
    EXPECT_EQ(w.k.Check(w.now), 0xFFFFFF8Au);
    auto resend = w.SendTimesOf(0, 300);
    ASSERT_FALSE(resend.empty());
    EXPECT_EQ(resend[0], 0xFFFFFF80u + 200u);  // 0x48 after the wrap
}

TEST(KcpTiming, AckWithATimestampInTheFutureTakesNoSample) {
    Rig r(1000);
    r.k.NoDelay(0, 10, 0, 1);
    r.Start();
    r.Send("a");
    r.k.Flush();
    r.AckFromPeer(0, 5000, 1);  // ts ahead of now
    r.cap.Clear();
    r.Send("b");
    r.k.Flush();
    auto times = r.SendTimesOf(1, 300);
    ASSERT_FALSE(times.empty());
    EXPECT_EQ(times[0], 1200u) << "the initial RTO of 200 still holds";
}

TEST(KcpTiming, DeadAfterTwentyTransmissions) {
    Rig r(0);
    r.k.NoDelay(1, 10, 0, 1);
    r.k.SetMinRto(30);
    r.Start();
    r.Send("lost");
    int sends = 0;
    while (!r.k.IsDead() && sends < 25 && r.now < 10000000) {
        r.cap.Clear();
        r.Advance(10, 10);
        sends += int(r.cap.Pushes().size());
    }
    EXPECT_TRUE(r.k.IsDead());
    EXPECT_EQ(sends, 20);
}

}  // namespace
