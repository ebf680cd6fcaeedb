// Timers on an injected clock: RTO estimate and back-off, fast resend, windows, check
// and update, and the wrap of the millisecond clock. Without no-delay a first
// transmission is resent an eighth of the RTO later than the RTO itself.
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
    // In flight with RTO 200: the resend (1325) is later than the next flush (1200).
    EXPECT_EQ(r.k.Check(1150), 1200u);
    EXPECT_EQ(r.k.Check(1300), 1300u) << "overdue: now";
}

TEST(KcpTiming, CheckNamesAResendEarlierThanTheNextFlush) {
    Rig r(0);
    r.k.NoDelay(0, 5000, 0, 1);
    r.Start();
    r.Send("a");
    r.k.Flush();  // resend due at the initial RTO and an eighth, 225, long before the flush at 5000
    EXPECT_EQ(r.k.Check(0), 225u);
    EXPECT_EQ(r.k.Check(150), 225u);
    EXPECT_EQ(r.k.Check(250), 250u);
}

struct RtoCase {
    int nodelay;
    std::vector<uint32_t> sends;  // times sn 1 goes out, sent at 1100 after a 100 ms sample
};

TEST(KcpTiming, RtoFromTheFirstSampleAndBackOff) {
    // rto = 100 + max(10, 4 * 50) = 300 after the sample.
    const RtoCase cases[] = {
        // First resend after 300 + 300 / 8; each time-out then adds max(rto, 300).
        {0, {1100, 1437, 2037, 3237}},
        // no-delay 1: each time-out adds half the segment's rto (150, then 225).
        {1, {1100, 1400, 1850, 2525}},
        // no-delay 2: each time-out adds half the estimate (150), so the growth is linear.
        {2, {1100, 1400, 1850, 2450}},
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

TEST(KcpTiming, WithoutNoDelayATimeOutAddsTheLargerOfTheSegmentsRtoAndTheEstimate) {
    Rig r(1000);
    r.k.NoDelay(0, 10, 0, 1);
    r.Start();
    r.Send("a");  // sn 0 leaves with the initial rto 200: resent at 1000 + 200 + 25
    r.Send("b");
    r.k.Flush();
    r.AckFromPeer(1, 200);  // a sample of 800 ms: the estimate becomes 800 + 4 * 400 = 2400
    // At 1225 the rto grows by max(200, 2400), not by its own 200.
    EXPECT_EQ(r.SendTimesOf(0, 3000), (std::vector<uint32_t>{1225, 3825}));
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
    EXPECT_EQ(times[0] - sent, 329u);  // 93 + 4 * 50 = 293, and 293 / 8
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
        EXPECT_EQ(times[0], nodelay ? 30u : 112u);  // 100 + 100 / 8 without no-delay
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

// A segment is fast-resent only while it has been sent at most five times, time-outs
// included: after two time-outs only three fast resends remain.
TEST(KcpTiming, FastResendStopsOnceASegmentWasSentMoreThanFiveTimes) {
    struct Case {
        int timeOuts;
        int fastResends;
    };
    for (const Case c : {Case{0, 5}, Case{2, 3}}) {
        SCOPED_TRACE(c.timeOuts);
        Rig r(0);
        r.k.NoDelay(1, 5000, 1, 1);
        r.Start();
        for (int i = 0; i < 12; ++i) r.Send("m");
        r.k.Flush();
        for (uint32_t i = 0, wait = 200; i < uint32_t(c.timeOuts); ++i, wait += wait / 2) {
            r.Advance(wait);  // no interval flush before 5000: the resend is this flush's
            r.k.Flush();
        }
        r.cap.Clear();
        int resent = 0;
        for (uint32_t sn = 1; sn < 12; ++sn) {
            r.AckFromPeer(sn, r.now);
            r.k.Flush();
            for (auto& s : r.cap.Pushes()) resent += s.sn == 0;
            r.cap.Clear();
        }
        EXPECT_EQ(resent, c.fastResends);
    }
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

// Pushes one flush sends.
size_t PushesOfAFlush(Rig& r) {
    r.cap.Clear();
    r.k.Flush();
    return r.cap.Pushes().size();
}

TEST(KcpTiming, TheCongestionWindowOpensAtTheFirstFlush) {
    struct Case {
        int nc;
        size_t firstFlush, secondFlush;
    };
    // With the congestion window on it is 0 until the first flush has run, then 1.
    for (const Case c : {Case{0, 0, 1}, Case{1, 3, 0}}) {
        SCOPED_TRACE(c.nc);
        Rig r(0);
        r.k.NoDelay(0, 10, 0, c.nc);
        for (const char* m : {"a", "b", "c"}) r.Send(m);
        r.Start();  // the first flush
        EXPECT_EQ(r.cap.Pushes().size(), c.firstFlush);
        EXPECT_EQ(PushesOfAFlush(r), c.secondFlush);
    }
}

TEST(KcpTiming, CongestionWindowGrowsAsAcksArriveAndRoundsUpInAvoidance) {
    Rig r(0);
    r.k.NoDelay(0, 10, 0, 0);
    r.Start();  // window 1, incr one MSS (1376)
    for (int i = 0; i < 20; ++i) r.Send("x");
    EXPECT_EQ(PushesOfAFlush(r), 1u);  // sn 0
    r.AckFromPeer(0, 0, 1);
    EXPECT_EQ(PushesOfAFlush(r), 2u) << "slow start up to ssthresh 2: one more per ack";
    r.AckFromPeer(1, 0, 2);  // avoidance: incr 2752 + 688 + 86 = 3526, below 3 MSS
    EXPECT_EQ(PushesOfAFlush(r), 1u) << "window 2, sn 2 still in flight";
    r.AckFromPeer(2, 0, 3);  // incr 3526 + 536 + 86 = 4148, past 3 MSS: ceil(4148 / 1376)
    EXPECT_EQ(PushesOfAFlush(r), 3u) << "window 4, sn 3 still in flight";
}

// On a time-out ssthresh becomes half the window the flush worked with, which the peer's
// window can hold below the congestion window.
TEST(KcpTiming, ATimeOutHalvesTheWindowOfItsFlushIntoTheThreshold) {
    Rig r(0);
    r.k.NoDelay(0, 5000, 2, 1);  // congestion window off while 20 segments go out
    r.Start();
    for (int i = 0; i < 20; ++i) r.Send("x");
    r.k.Flush();
    r.AckFromPeer(2, 0);
    r.AckFromPeer(3, 0);  // sn 0 and 1 passed over twice
    ASSERT_EQ(PushesOfAFlush(r), 2u) << "fast resend: ssthresh 20 / 2, window 10 + 2 = 12";
    ASSERT_EQ(Feed(r.k, Segment(kConv, 82, 0, 4, 0, 4, 0)), 0);  // the peer's window shrinks to 4
    r.k.NoDelay(-1, -1, 0, 0);  // congestion window on, fast resend off
    r.Advance(225);
    ASSERT_EQ(PushesOfAFlush(r), 17u) << "every segment in flight times out in one flush of window 4";
    ASSERT_EQ(Feed(r.k, Segment(kConv, 82, 0, 128, r.now, 19, 20)), 0);  // all acked, window open
    for (int i = 0; i < 10; ++i) r.Send("y");
    EXPECT_EQ(PushesOfAFlush(r), 2u) << "window 1 -> 2 by slow start";
    r.AckFromPeer(20, r.now, 21);
    // With ssthresh 4 / 2 = 2 slow start is over: the window stays 2. (Half the
    // congestion window, 6, would have let it grow to 3.)
    EXPECT_EQ(PushesOfAFlush(r), 1u);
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
    // rto = 116 + max(10, 4 * 58) = 348, resent after 348 + 348 / 8
    EXPECT_EQ(times[0] - 100u, 391u);

    // A segment sent just before the wrap is resent just after it, not at once or never.
    Rig w(0xFFFFFF80u);
    w.k.NoDelay(0, 10, 0, 1);
    w.Start();
    w.Send("c");
    w.k.Flush();
    EXPECT_EQ(w.k.Check(w.now), 0xFFFFFF8Au);
    auto resend = w.SendTimesOf(0, 300);
    ASSERT_FALSE(resend.empty());
    EXPECT_EQ(resend[0], 0xFFFFFF80u + 225u);  // 0x61 after the wrap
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
    EXPECT_EQ(times[0], 1225u) << "the initial RTO of 200 still holds";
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
