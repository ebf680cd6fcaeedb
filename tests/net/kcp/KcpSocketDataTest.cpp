// Data over the KCP transport: the datagram layout, the send length, delivery to the
// scripts' receive function, large messages, truncated datagrams and the dead link.
#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "tests/net/kcp/KcpHarness.h"

using namespace kcpharness;

namespace {

// Exercises data transfer over a KcpSocket that has finished its handshake with the test server,
// plus the dead-link rule on sockets that never connect. Most tests build a Connected, send from
// one side, and pump both sides on the driven clock until the other side has the data. Client
// messages reach the server as they were sent, while server messages carry a two-byte length head
// that is stripped before delivery. Log captures and the pool count show what happened to dropped
// data and used buffers.
struct Connected {
    TestServer server;
    Client c;
    // EXPECT and not ASSERT, because a fatal assertion returns from its function and can't be used
    // in a constructor.
    Connected() { EXPECT_TRUE(Handshake(c, server)); }
    bool Until(const std::function<bool()>& pred) { return PumpUntil(c, server, pred, 5); }
};

TEST(KcpSocketData, DatagramsCarryTheFdThenASegmentWhoseConvIsTheToken) {
    Connected k;
    // The index the next datagram will take. KcpSend flushes before it returns, so the segment
    // gets there ahead of anything a later pump sends.
    const size_t before = k.server.datagrams.size();
    k.c.kcp.KcpSend(Text("hello"));
    ASSERT_TRUE(k.Until([&] { return !k.server.messages.empty(); }));
    EXPECT_EQ(k.server.messages[0], Text("hello"));
    const Bytes& d = k.server.datagrams[before].bytes;
    // 4 bytes of fd, 24 of KCP segment header and 5 of payload make 33.
    ASSERT_EQ(d.size(), 4u + 24u + 5u) << "sent at once by the flush in KcpSend";
    EXPECT_EQ(Bytes(d.begin(), d.begin() + 4), (Bytes{5, 0, 0, 0}));
    // The token 1000 is 0x3E8, low byte first.
    EXPECT_EQ(Bytes(d.begin() + 4, d.begin() + 8), (Bytes{0xE8, 0x03, 0, 0}));
    EXPECT_EQ(d[8], 81);  // PUSH
    EXPECT_EQ(Bytes(d.end() - 5, d.end()), Text("hello"));
}

TEST(KcpSocketData, TheSendLengthIsHonoured) {
    struct Case {
        int length;
        const char* arrives;  // nullptr: nothing is sent
    };
    // Zero and negative lengths mean the whole array, a smaller length cuts it, and 11 is more
    // than the 10 bytes given, so that send is refused.
    const Case cases[] = {{0, "0123456789"}, {-1, "0123456789"}, {4, "0123"}, {10, "0123456789"}, {11, nullptr}};
    Connected k;
    size_t expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        engine::LogCapture cap;
        k.c.kcp.KcpSend(Text("0123456789"), c.length);
        if (!c.arrives) {
            EXPECT_TRUE(cap.ContainsFragment("nothing sent"));
            continue;
        }
        ++expected;
        ASSERT_TRUE(k.Until([&] { return k.server.messages.size() == expected; }));
        EXPECT_EQ(k.server.messages.back(), Text(c.arrives));
    }
    // KCP keeps the order, so anything sent by the refused case would arrive before this. Four
    // cases got through, which makes this the fifth message.
    k.c.kcp.KcpSend(Text("end"));
    ASSERT_TRUE(k.Until([&] { return k.server.messages.size() == expected + 1; }));
    EXPECT_EQ(k.server.messages.back(), Text("end"));
}

TEST(KcpSocketData, SendIsDroppedUnlessUp) {
    TestServer server;
    server.answerSyn = false;
    Client c;
    c.Init(server.Port());
    c.Connect();
    c.kcp.KcpSend(Text("early"));
    server.Pump(c.now.load());
    // A SYN is 4 zero bytes and 10 letters. The early text would have made a datagram of 4 + 24 +
    // 5 = 33 bytes.
    for (const auto& g : server.datagrams) EXPECT_EQ(g.bytes.size(), 14u) << "only SYNs";
}

TEST(KcpSocketData, ServerMessagesReachTheReceiveFunctionInOrder) {
    Connected k;
    // The empty message still travels as a two-byte head of zeros and has to be delivered like the
    // others.
    for (const char* m : {"one", "two", "", "three"}) k.server.SendMessage(Text(m));
    ASSERT_TRUE(k.Until([&] { return k.c.received.size() == 4; }));
    EXPECT_EQ(k.c.received, (std::vector<Bytes>{Text("one"), Text("two"), Text(""), Text("three")}));
    int total = 0;
    // How the messages are grouped into calls depends on timing, so only the sum is fixed. A call
    // with a count of 0 is wrong.
    for (int n : k.c.counts) {
        EXPECT_GT(n, 0);
        total += n;
    }
    EXPECT_EQ(total, 4);
    k.c.kcp.BXUpdate();
    EXPECT_EQ(PoolActive(), 0) << "every delivered buffer went back to the pool";
}

TEST(KcpSocketData, AMessageLargerThan4096BytesDoesNotStallTheStream) {
    Connected k;
    Bytes big(10000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 13);
    k.server.SendMessage(big);  // one engine message of 10002 bytes
    // Reliable streams deliver in order, so this one arrives only if the large message was taken
    // off the queue.
    k.server.SendMessage(Text("after"));
    ASSERT_TRUE(k.Until([&] { return k.c.received.size() == 2; }));
    EXPECT_EQ(k.c.received[0], big);
    EXPECT_EQ(k.c.received[1], Text("after"));
}

TEST(KcpSocketData, ATruncatedDatagramNeverReachesTheEngine) {
    Connected k;
    // A PUSH that would deliver "evil" if the first 4096 bytes were taken, followed by
    // a segment that makes the datagram 5000 bytes long.
    auto segment = [](uint32_t sn, const Bytes& payload) {
        // conv | cmd 81 (PUSH), frg 0, wnd 128 | ts | sn | una | len, then the payload.
        Bytes b = Words({1000, 0x00800051u, 0, sn, 0, uint32_t(payload.size())});
        b.insert(b.end(), payload.begin(), payload.end());
        return b;
    };
    Bytes d = segment(0, Frame(Text("evil")));
    // Frame makes "evil" 6 bytes, so the first segment has 30. The padding payload is 5000 - 30 -
    // 24 = 4946 bytes, and the first 4096 bytes hold the whole first segment.
    const Bytes pad = segment(1, Bytes(5000 - d.size() - 24, 0));
    d.insert(d.end(), pad.begin(), pad.end());
    ASSERT_EQ(d.size(), 5000u);
    engine::LogCapture cap;
    k.server.SendRaw(d);
    // It has the same sequence number as the forged segment. Had that one been accepted, this
    // would be discarded as a duplicate and "evil" delivered in its place.
    k.server.SendMessage(Text("good"));  // the server's own sn 0
    ASSERT_TRUE(k.Until([&] { return !k.c.received.empty(); }));
    // Brings the lines logged by the loop thread into the capture before it is searched.
    BX::Debug::CheckThreadLog();
    EXPECT_EQ(k.c.received, (std::vector<Bytes>{Text("good")}));
    EXPECT_TRUE(cap.Contains("[KcpSocket] datagram longer than 4096 bytes dropped"));
}

TEST(KcpSocketData, DeadLinkRuleCountsRisingWaitSendAbove120) {
    KcpSocket k;
    // Growth from 121 on: the 31st rise in a row declares the link dead.
    int pass = 0;
    bool dead = false;
    // The first call, with 121, is already a rise, so the 31st comes at 151.
    for (int w = 121; !dead && w < 200; ++w, ++pass) dead = k.isWaitLarge(w);
    EXPECT_TRUE(dead);
    EXPECT_EQ(pass, 31);

    KcpSocket equal;
    for (int i = 0; i < 60; ++i) EXPECT_FALSE(equal.isWaitLarge(150)) << "equal counts change nothing";

    KcpSocket dip;
    for (int w = 121; w < 151; ++w) EXPECT_FALSE(dip.isWaitLarge(w));  // 30 rises
    // 149 is below the last value, 150, so the run goes back to zero. The values 150 to 179 are
    // then 30 new rises, and 180 is the 31st.
    EXPECT_FALSE(dip.isWaitLarge(149)) << "a drop starts again";
    for (int w = 150; w < 180; ++w) EXPECT_FALSE(dip.isWaitLarge(w));
    EXPECT_TRUE(dip.isWaitLarge(180));

    KcpSocket low;
    for (int w = 0; w <= 120; ++w) EXPECT_FALSE(low.isWaitLarge(w)) << "120 and below is never large";
}

}  // namespace

namespace {

// Breaks the "never throws" promise of script functions on its first call.
struct ThrowsFirst : BX::ScriptFunction {
    int calls = 0;
    bool Call(std::span<const BX::ScriptValue>, BX::ScriptValue*) override {
        // Counted before the throw, so the test can see that the failing call took place.
        if (++calls == 1) throw std::runtime_error("script broke");
        return true;
    }
};

TEST(KcpSocketData, AReceiveFunctionThatThrowsIsLoggedAndLaterMessagesStillArrive) {
    engine::LogCapture log;
    TestServer server;
    server.echo = true;
    Client c;
    auto fn = std::make_shared<ThrowsFirst>();
    // Must be set before Handshake, because Init hands recv to the transport there.
    c.recv = fn;
    ASSERT_TRUE(Handshake(c, server));
    c.kcp.KcpSend(Text("one"));
    ASSERT_TRUE(PumpUntil(c, server, [&] { return fn->calls >= 1; }, 5));
    // Sent only after the first call, so the two echoes can't be delivered together in a single
    // call, which would leave the count at 1.
    c.kcp.KcpSend(Text("two"));
    EXPECT_TRUE(PumpUntil(c, server, [&] { return fn->calls >= 2; }, 5)) << "the transport stopped delivering";
    EXPECT_TRUE(log.ContainsFragment("[KcpSocket] the receive function failed: script broke"));
    // Includes the buffer whose receive call threw: it has to go back to the pool as well.
    EXPECT_EQ(PoolActive(), 0);
}

}  // namespace
