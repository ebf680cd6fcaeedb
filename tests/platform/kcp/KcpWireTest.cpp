// The segment layout, byte for byte, and the message-mode rules of send, recv and input.
#include <gtest/gtest.h>

#include "tests/platform/kcp/KcpTestUtil.h"

using namespace kcptest;

namespace {

// Four different bytes, so a conv written in the wrong byte order cannot match the 44 33 22 11
// that the tests spell out.
constexpr uint32_t kConv = 0x11223344;

// conv 44 33 22 11 | cmd | frg | wnd (2) | ts (4) | sn (4) | una (4) | len (4) | data
const Bytes kPushAbc = {0x44, 0x33, 0x22, 0x11, 0x51, 0x00, 0x80, 0x00, 0x64, 0x00, 0x00, 0x00, 0x00, 0x00,
                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63};

// Compares a whole datagram with literal bytes, so a moved or swapped field fails even if Parse in
// the helpers made the same mistake. The wnd bytes 80 00 are 128, the free receive window while
// nothing has arrived.
TEST(KcpWire, PushIsEncodedFieldByField) {
    kcp::Kcp k(kConv);
    Capture cap;
    cap.Attach(k);
    // Sets the clock that ends up in ts (100 is 0x64) and runs the first flush. That flush must
    // come before the one below: a congestion window is 0 until a first flush has run and lets one
    // segment out after it.
    k.Update(100);
    ASSERT_EQ(k.Send(Text("abc").data(), 3), 0);
    k.Flush();
    ASSERT_EQ(cap.datagrams.size(), 1u);
    EXPECT_EQ(cap.datagrams[0], kPushAbc);
}

// The peer's ts 0x1234 differs from the local clock of 500, so an ACK stamped with local time
// instead of the echoed value would fail. The una of 1 says that everything below sn 1 has
// arrived.
TEST(KcpWire, ReceivedPushIsAckedWithItsSnAndTs) {
    kcp::Kcp k(kConv);
    Capture cap;
    cap.Attach(k);
    k.Update(500);
    // PUSH from the peer: ts 0x1234, sn 0, "abc".
    const Bytes push = {0x44, 0x33, 0x22, 0x11, 0x51, 0x00, 0x80, 0x00, 0x34, 0x12, 0x00, 0x00, 0x00, 0x00,
                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63};
    ASSERT_EQ(Feed(k, push), 0);
    k.Flush();
    // ACK: cmd 0x52, our free window 127 (one message queued), ts echoed, sn 0, una 1, len 0.
    const Bytes ack = {0x44, 0x33, 0x22, 0x11, 0x52, 0x00, 0x7F, 0x00, 0x34, 0x12, 0x00, 0x00,
                       0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    ASSERT_EQ(cap.datagrams.size(), 1u);
    EXPECT_EQ(cap.datagrams[0], ack);
    uint8_t buf[8];
    ASSERT_EQ(k.Recv(buf, sizeof buf), 3);
    EXPECT_EQ(Bytes(buf, buf + 3), Text("abc"));
}

// The ACK carries una 0, which confirms nothing by itself, so the segment can leave the send
// buffer only through the match on sn 0.
TEST(KcpWire, AckFromPeerEmptiesTheSendBuffer) {
    kcp::Kcp k(kConv);
    Capture cap;
    cap.Attach(k);
    k.Update(100);
    k.Send(Text("abc").data(), 3);
    k.Flush();
    // WaitSnd still counts a segment after it has been flushed; only the peer's confirmation
    // lowers it.
    ASSERT_EQ(k.WaitSnd(), 1);
    const Bytes ack = {0x44, 0x33, 0x22, 0x11, 0x52, 0x00, 0x80, 0x00, 0x64, 0x00, 0x00, 0x00,
                       0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    ASSERT_EQ(Feed(k, ack), 0);
    EXPECT_EQ(k.WaitSnd(), 0);
}

TEST(KcpWire, WaskIsAnsweredByWins) {
    kcp::Kcp k(kConv);
    Capture cap;
    cap.Attach(k);
    k.Update(0);
    const Bytes wask = {0x44, 0x33, 0x22, 0x11, 0x53, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00,
                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    ASSERT_EQ(Feed(k, wask), 0);
    k.Flush();
    const Bytes wins = {0x44, 0x33, 0x22, 0x11, 0x54, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00,
                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    ASSERT_EQ(cap.datagrams.size(), 1u);
    EXPECT_EQ(cap.datagrams[0], wins);
    cap.Clear();
    // The flush that sent the WINS also used up the request, so this one has nothing left to send.
    k.Flush();
    EXPECT_TRUE(cap.datagrams.empty()) << "WINS goes out once per WASK";
}

// A closed window would stall the sender for good if the WINS that reopens it were lost, so the
// engine asks again by itself. The accepted range of 7000 to 7020 ms leaves room for two 10 ms
// intervals, since the wait begins and ends at flushes.
TEST(KcpWire, ClosedPeerWindowIsProbedWithWaskAfterTheProbeWait) {
    kcp::Kcp k(kConv);
    Capture cap;
    cap.Attach(k);
    k.NoDelay(0, 10, 0, 1);
    k.Update(0);
    // WINS from the peer announcing a window of 0.
    ASSERT_EQ(Feed(k, Segment(kConv, 84, 0, 0, 0, 0, 0)), 0);
    // Queued after the window has closed; in the other order a flush could send the data before
    // the engine knew of the zero window.
    k.Send(Text("x").data(), 1);
    uint32_t firstWask = 0;
    // The loop starts at 10, so 0 can stand for "no WASK seen". If none comes by 20000 the loop
    // ends and the lower bound below fails.
    for (uint32_t t = 10; t <= 20000 && firstWask == 0; t += 10) {
        k.Update(t);
        for (auto& s : cap.Segments()) {
            EXPECT_NE(s.cmd, 81) << "no data into a closed window";
            if (s.cmd == 83) firstWask = t;
        }
        cap.Clear();
    }
    EXPECT_GE(firstWask, 7000u);
    EXPECT_LE(firstWask, 7020u);
    // The window opens: the data goes out at the next flush.
    ASSERT_EQ(Feed(k, Segment(kConv, 84, 0, 128, 0, 0, 0)), 0);
    // One interval after the last flush, so this Update is due to flush. The capture was cleared
    // in the loop, so the single PUSH counted next belongs to this step.
    k.Update(firstWask + 10);
    ASSERT_EQ(cap.Pushes().size(), 1u);
}

TEST(KcpWire, SeveralSegmentsShareADatagramUpToTheMtu) {
    kcp::Kcp k(kConv);
    Capture cap;
    cap.Attach(k);
    // All 40 segments must leave in one flush. The congestion window is therefore off, and the
    // send window is raised from its default of 32, which would hold eight of them back.
    k.NoDelay(0, 10, 0, 1);
    k.WndSize(128, 128);
    k.Update(0);
    const Bytes msg(100, 0x5A);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(k.Send(msg.data(), 100), 0);
    k.Flush();
    ASSERT_FALSE(cap.datagrams.empty());
    // Parse gives an empty result for a broken datagram, so a layout error lowers this total as
    // surely as a lost segment does.
    size_t total = 0;
    for (const auto& d : cap.datagrams) {
        EXPECT_LE(d.size(), 1400u);
        total += Parse(d).size();
    }
    EXPECT_EQ(total, 40u);
    // 124 bytes a segment: 11 fit in 1400, a twelfth would not.
    EXPECT_EQ(Parse(cap.datagrams[0]).size(), 11u);
    EXPECT_EQ(cap.datagrams[0].size(), 11u * 124u);
}

// Each segment has frg 0 and is thus a message of its own. Recv hands out one message per call
// even though the 16-byte buffer could hold "onetwo" together.
TEST(KcpWire, SeveralSegmentsInOneDatagramAreAllTaken) {
    kcp::Kcp k(kConv);
    k.Update(0);
    const Bytes d = Concat({Segment(kConv, 81, 0, 128, 1, 0, 0, Text("one")), Segment(kConv, 81, 0, 128, 1, 1, 0, Text("two")),
                            Segment(kConv, 81, 0, 128, 1, 2, 0, Text("three"))});
    ASSERT_EQ(Feed(k, d), 0);
    uint8_t buf[16];
    for (const char* want : {"one", "two", "three"}) {
        const int n = k.Recv(buf, sizeof buf);
        ASSERT_GT(n, 0);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), size_t(n)), want);
    }
}

// The MSS is the MTU of 1400 less the 24-byte head, 1376, so 4000 bytes are cut into 1376 + 1376 +
// 1248. The frg field counts the fragments still to come, hence 2, 1, 0, while sn counts up.
TEST(KcpWire, MessageOf4000BytesTravelsAsThreeFragments) {
    kcp::Kcp a(kConv), b(kConv);
    Capture cap;
    cap.Attach(a);
    a.NoDelay(0, 10, 0, 1);
    a.Update(0);
    b.Update(0);
    Bytes msg(4000);
    // The pattern repeats every 256 bytes and 1376 is no multiple of that, so the fragments start
    // with different bytes (3, 163, 67) and swapped ones would show in the final comparison.
    for (size_t i = 0; i < msg.size(); ++i) msg[i] = uint8_t(i * 7 + 3);
    ASSERT_EQ(a.Send(msg.data(), int(msg.size())), 0);
    EXPECT_EQ(a.WaitSnd(), 3);
    a.Flush();
    const auto pushes = cap.Pushes();
    ASSERT_EQ(pushes.size(), 3u);
    const uint8_t frg[] = {2, 1, 0};
    const uint32_t len[] = {1376, 1376, 1248};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pushes[i].frg, frg[i]);
        EXPECT_EQ(pushes[i].len, len[i]);
        EXPECT_EQ(pushes[i].sn, uint32_t(i));
    }
    // Delivered last fragment first: nothing is readable until the message is whole.
    std::vector<Bytes> reversed(cap.datagrams.rbegin(), cap.datagrams.rend());
    Bytes out(4096);
    // A full fragment with its head already fills the MTU, so each datagram holds one fragment and
    // reversing the datagrams reverses the fragments. Until sn 0 arrives last, the other two are
    // only held back.
    for (size_t i = 0; i < reversed.size(); ++i) {
        EXPECT_EQ(b.PeekSize(), -1);
        ASSERT_EQ(Feed(b, reversed[i]), 0);
    }
    ASSERT_EQ(b.PeekSize(), 4000);
    ASSERT_EQ(b.Recv(out.data(), int(out.size())), 4000);
    EXPECT_TRUE(std::equal(msg.begin(), msg.end(), out.begin()));
    EXPECT_EQ(b.Recv(out.data(), int(out.size())), kcp::Kcp::kRecvEmpty);
}

// PeekSize answers -1 both for an empty queue and for a message with fragments missing; only the
// code from Recv tells the two apart.
TEST(KcpWire, RecvAndPeekSizeReturnCodes) {
    kcp::Kcp k(kConv);
    k.Update(0);
    uint8_t buf[8];
    EXPECT_EQ(k.PeekSize(), -1);
    EXPECT_EQ(k.Recv(buf, sizeof buf), kcp::Kcp::kRecvEmpty);

    // First fragment of a two-fragment message only.
    ASSERT_EQ(Feed(k, Segment(kConv, 81, 1, 128, 0, 0, 0, Text("hel"))), 0);
    EXPECT_EQ(k.PeekSize(), -1);
    EXPECT_EQ(k.Recv(buf, sizeof buf), kcp::Kcp::kRecvIncomplete);

    ASSERT_EQ(Feed(k, Segment(kConv, 81, 0, 128, 0, 1, 0, Text("lo!"))), 0);
    EXPECT_EQ(k.PeekSize(), 6);
    EXPECT_EQ(k.Recv(buf, 5), kcp::Kcp::kRecvBufferTooSmall);
    EXPECT_EQ(k.PeekSize(), 6) << "a refused recv consumes nothing";
    ASSERT_EQ(k.Recv(buf, 6), 6);
    EXPECT_EQ(Bytes(buf, buf + 6), Text("hello!"));
}

// A length of 0 is a real message, so a reader must not take 0 from Recv or PeekSize to mean that
// nothing is there. The null pointer is accepted because there are no bytes to read.
TEST(KcpWire, EmptyMessageIsOneSegmentOfLengthZero) {
    kcp::Kcp a(kConv), b(kConv);
    Capture cap;
    cap.Attach(a);
    a.Update(0);
    ASSERT_EQ(a.Send(nullptr, 0), 0);
    a.Flush();
    ASSERT_EQ(cap.Pushes().size(), 1u);
    EXPECT_EQ(cap.Pushes()[0].len, 0u);
    Feed(b, cap.datagrams[0]);
    uint8_t buf[1];
    EXPECT_EQ(b.PeekSize(), 0);
    EXPECT_EQ(b.Recv(buf, 1), 0);
    EXPECT_EQ(b.Recv(buf, 1), kcp::Kcp::kRecvEmpty);
}

// 1376 * 128 bytes would need 128 fragments, one more than is allowed, while 1376 * 127 just fits.
// WaitSnd staying at 0 shows that a refused message leaves no fragments queued.
TEST(KcpWire, SendRefusesNegativeLengthsAndMessagesOf128Fragments) {
    kcp::Kcp k(kConv);
    Bytes big(1376 * 128);
    EXPECT_EQ(k.Send(big.data(), -1), -1);
    EXPECT_EQ(k.Send(big.data(), int(big.size())), -1);
    EXPECT_EQ(k.WaitSnd(), 0);
    EXPECT_EQ(k.Send(big.data(), 1376 * 127), 0);
    EXPECT_EQ(k.WaitSnd(), 127);
}

struct BadInput {
    const char* name;
    Bytes data;
    int code;
};

TEST(KcpWire, InputRejectsMalformedSegments) {
    // Segment writes the true length, so the bad ones are patched in afterwards. The len field is
    // at bytes 20 to 23, lowest byte first.
    Bytes longLen = Segment(kConv, 81, 0, 128, 0, 0, 0, Text("abcd"));
    longLen[20] = 5;  // len 5 with 4 bytes behind it
    Bytes negLen = Segment(kConv, 81, 0, 128, 0, 0, 0, Text("abcd"));
    // All ones reads as -1 when signed and as over four billion when unsigned; in neither form may
    // it get past the length check.
    negLen[20] = negLen[21] = negLen[22] = negLen[23] = 0xFF;
    const BadInput cases[] = {
        {"shorter than a head", Bytes(23, 0), kcp::Kcp::kInputBadHead},
        {"empty", Bytes(), kcp::Kcp::kInputBadHead},
        {"foreign conv", Segment(kConv + 1, 81, 0, 128, 0, 0, 0, Text("x")), kcp::Kcp::kInputBadHead},
        {"unknown cmd 85", Segment(kConv, 85, 0, 128, 0, 0, 0), kcp::Kcp::kInputBadCommand},
        {"unknown cmd 80", Segment(kConv, 80, 0, 128, 0, 0, 0), kcp::Kcp::kInputBadCommand},
        {"len past the data", longLen, kcp::Kcp::kInputBadLength},
        {"negative len", negLen, kcp::Kcp::kInputBadLength},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case, so that no queued data or pending ack carries over into the
        // checks below.
        kcp::Kcp k(kConv);
        Capture cap;
        cap.Attach(k);
        k.Update(0);
        EXPECT_EQ(k.Input(c.data.data(), long(c.data.size())), c.code);
        k.Flush();
        EXPECT_TRUE(cap.datagrams.empty()) << "a rejected segment is not acked";
        EXPECT_EQ(k.PeekSize(), -1);
    }
}

// An error code from Input does not mean that nothing was taken: the first segment is already
// readable when the foreign conv of the second stops the parse.
TEST(KcpWire, SegmentsBeforeABadOneAreKept) {
    kcp::Kcp k(kConv);
    k.Update(0);
    const Bytes d = Concat({Segment(kConv, 81, 0, 128, 0, 0, 0, Text("ok")), Segment(kConv + 1, 81, 0, 128, 0, 1, 0, Text("no"))});
    EXPECT_EQ(Feed(k, d), kcp::Kcp::kInputBadHead);
    EXPECT_EQ(k.PeekSize(), 2);
}

// Requests of 1, 32 and 127 are raised to 128, while 128 and 200 stand. The result is read from
// the wnd field of an outgoing PUSH, which equals the whole receive window because nothing has
// been received.
TEST(KcpWire, ReceiveWindowIsNeverBelow128) {
    for (int asked : {1, 32, 127, 128, 200}) {
        SCOPED_TRACE(asked);
        kcp::Kcp k(kConv);
        Capture cap;
        cap.Attach(k);
        k.WndSize(32, asked);
        k.Update(0);
        k.Send(Text("x").data(), 1);
        k.Flush();
        ASSERT_EQ(cap.Pushes().size(), 1u);
        EXPECT_EQ(cap.Pushes()[0].wnd, uint16_t(std::max(asked, 128)));
    }
}

TEST(KcpWire, DuplicateAndOutOfWindowPushesAreDeliveredAtMostOnce) {
    kcp::Kcp k(kConv);
    k.Update(0);
    const Bytes s0 = Segment(kConv, 81, 0, 128, 0, 0, 0, Text("a"));
    const Bytes s1 = Segment(kConv, 81, 0, 128, 0, 1, 0, Text("b"));
    const Bytes far = Segment(kConv, 81, 0, 128, 0, 128, 0, Text("z"));  // rcv_nxt + rcv_wnd
    // The repeated s1 arrives while the first copy still waits for sn 0, the repeated s0 after sn
    // 0 has been accepted. With sn 0 expected next, the window covers 0 to 127, so 128 is the
    // first number outside it.
    Feed(k, s1);
    Feed(k, s1);
    Feed(k, far);
    Feed(k, s0);
    Feed(k, s0);
    uint8_t buf[4];
    ASSERT_EQ(k.Recv(buf, 4), 1);
    EXPECT_EQ(buf[0], 'a');
    ASSERT_EQ(k.Recv(buf, 4), 1);
    EXPECT_EQ(buf[0], 'b');
    EXPECT_EQ(k.Recv(buf, 4), kcp::Kcp::kRecvEmpty);
}

// The MTU is set before Send because the message is cut there: 100 - 24 = 76, and 200 bytes become
// 76 + 76 + 48.
TEST(KcpWire, SetMtuRefusesTooSmallValuesAndCutsByTheNewMss) {
    kcp::Kcp k(kConv);
    Capture cap;
    cap.Attach(k);
    EXPECT_EQ(k.SetMtu(49), -1);
    ASSERT_EQ(k.SetMtu(100), 0);
    k.NoDelay(0, 10, 0, 1);
    k.Update(0);
    Bytes msg(200, 1);
    k.Send(msg.data(), 200);  // mss 76: 3 fragments
    k.Flush();
    ASSERT_EQ(cap.Pushes().size(), 3u);
    for (const auto& d : cap.datagrams) EXPECT_LE(d.size(), 100u);
}

}  // namespace
