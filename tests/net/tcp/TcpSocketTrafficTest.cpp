/*
 * Moves real bytes over a loopback link and checks framing, counters, the disconnect action and
 * the life of the receive thread. That thread unpacks frames, a two-byte length with the low byte
 * first and then the body, into a pending list; BXUpdate on the test's thread hands the list to
 * the receive function. Tests pump until something is delivered, or poll the unpacker without
 * pumping when a state must be reached before the next pump. PoolActive falling back to 0 shows
 * that the message buffers were returned.
 */
#include <gtest/gtest.h>

#include "platform/android/ThreadAttach.h"
#include "platform/engine/Log.h"
#include "tests/net/tcp/TcpHarness.h"

using namespace bxtest;
using BX::Network::skynet::ModuleState;

namespace {

std::vector<uint8_t> Bytes(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::string Text(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// A connected pair for one test. A test that closes peer itself sets it to -1, since the system
// may reuse the number and the destructor would then close someone else's descriptor.
struct Link {
    LoopbackServer server;
    TcpHarness h;
    int peer = -1;
    Link() {
        peer = h.ConnectTo(server);
        // An ASSERT returns from its function, which a constructor does not allow, so a failed
        // connect is only recorded here and the test goes on with peer at -1.
        EXPECT_GE(peer, 0);
    }
    ~Link() { CloseFd(peer); }
};

}  // namespace

TEST(TcpSocketSendTsanTest, WritesExactlyTheScriptsBytes) {
    // A length of 0 or below sends the whole message; a positive one sends that many bytes from
    // its start.
    const struct {
        int length;
        std::string expected;
    } cases[] = {{0, "0123456789abcdef"}, {-1, "0123456789abcdef"}, {10, "0123456789"}, {16, "0123456789abcdef"}};
    Link link;
    const auto msg = Bytes("0123456789abcdef");
    for (const auto& c : cases) {
        link.h.tcp.Send(msg, c.length);
        EXPECT_EQ(Text(ReadBytes(link.peer, c.expected.size())), c.expected) << c.length;
    }
    EXPECT_EQ(link.h.tcp.Counter().sendPacketCounter.load(), 4);
    // The sum is 58, the script's bytes alone: Send adds no length head, so framing is up to the
    // caller.
    EXPECT_EQ(link.h.tcp.Counter().sendByteCounter.load(), 16 + 16 + 10 + 16);
    // The reads above take just the expected sizes, so a surplus from the last send would show up
    // here.
    EXPECT_TRUE(ReadAvailable(link.peer, 20).empty());
}

TEST(TcpSocketSendTsanTest, ALengthBeyondTheMessageIsRefused) {
    engine::LogCapture cap;
    Link link;
    link.h.tcp.Send(Bytes("abc"), 4);
    // Four bytes asked of a three-byte message: the call is refused with one logged error, not cut
    // down to three, and the link stays up.
    EXPECT_EQ(cap.Errors().size(), 1u);
    EXPECT_EQ(link.h.disconnects, 0);
    EXPECT_TRUE(link.h.tcp.IsConnected());
    EXPECT_TRUE(ReadAvailable(link.peer, 20).empty());
}

TEST(TcpSocketSendTsanTest, ALargeMessageArrivesWhole) {
    Link link;
    // 6 MiB, meant to exceed what the socket buffers hold, so that one write cannot be relied on
    // to take it all.
    std::vector<uint8_t> big(6 << 20);
    // The pattern repeats only every 256 bytes, so a lost or doubled piece shows unless its length
    // is a multiple of 256.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 13 + 1);
    std::vector<uint8_t> got;
    // Reading has to go on while Send runs: with nobody emptying the socket, a Send waiting for
    // room could not finish.
    std::thread reader([&] { got = ReadBytes(link.peer, big.size()); });
    link.h.tcp.Send(big, 0);
    reader.join();
    EXPECT_TRUE(got == big);
    EXPECT_EQ(link.h.disconnects, 0);
}

TEST(TcpSocketSendTsanTest, NotConnectedRunsTheDisconnectActionPerCallAndSendsNothing) {
    TcpHarness h;
    // Init without Connect, so port 1 is never contacted.
    h.Init(1);
    h.tcp.Send(Bytes("abc"), 0);
    h.tcp.Send(Bytes("abc"), 2);
    EXPECT_EQ(h.disconnects, 2);
    EXPECT_EQ(h.tcp.Counter().sendPacketCounter.load(), 0);
}

TEST(TcpSocketReceiveTsanTest, SplitFramesArriveInOrderOncePerFrameAndBuffersGoBack) {
    Link link;
    std::vector<uint8_t> stream;
    for (const char* body : {"alpha", "", "gamma", "delta"}) {
        const auto f = Frame(body);
        stream.insert(stream.end(), f.begin(), f.end());
    }
    // One byte per write: the frames (heads included) reach the socket in pieces.
    int activeInCall = -1;
    // Taken while the receive function still holds the list: the buffers must be in use here and
    // back in the pool once the pump returns.
    link.h.onReceive = [&](auto&) { activeInCall = PoolActive(); };
    for (uint8_t b : stream) ASSERT_TRUE(SendAllFd(link.peer, std::span<const uint8_t>(&b, 1)));
    // The frames may be spread over one to four calls depending on timing, so the messages are
    // counted, not the calls. The empty body counts as a message too.
    ASSERT_TRUE(link.h.PumpUntil([&] { return link.h.AllDelivered().size() == 4; }));
    EXPECT_EQ(link.h.AllDelivered(), (std::vector<std::string>{"alpha", "", "gamma", "delta"}));
    for (size_t i = 0; i < link.h.deliveries.size(); ++i)
        EXPECT_EQ(link.h.counts[i], static_cast<int>(link.h.deliveries[i].size()));
    EXPECT_GT(activeInCall, 0);
    EXPECT_EQ(PoolActive(), 0);  // every buffer back after the call
    const size_t calls = link.h.deliveries.size();
    link.h.tcp.BXUpdate();  // nothing new: no call
    EXPECT_EQ(link.h.deliveries.size(), calls);
    EXPECT_GT(link.h.tcp.Counter().receiveByteCounter.load(), 0);
}

TEST(TcpSocketReceiveTsanTest, AllPendingMessagesComeInOneCall) {
    Link link;
    std::vector<uint8_t> stream;
    for (int i = 0; i < 50; ++i) {
        std::string body = "m";  // appended, not "m" + ...: GCC 12 sees a false overlap (-Wrestrict) there
        body += std::to_string(i);
        const auto f = Frame(body);
        stream.insert(stream.end(), f.begin(), f.end());
    }
    ASSERT_TRUE(SendAllFd(link.peer, stream));
    // Wait for the receive thread to finish unpacking before the one pump.
    Deadline d(5000);
    // PumpUntil would not do here: its early pumps would hand over part of the 50, and the test
    // needs them all in a single call.
    while (link.h.tcp.Unpacker().PendingCount() < 50 && !d.Passed())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    link.h.tcp.BXUpdate();
    ASSERT_EQ(link.h.deliveries.size(), 1u);
    EXPECT_EQ(link.h.counts[0], 50);
    EXPECT_EQ(link.h.deliveries[0].back(), "m49");
}

// The receive function runs outside the unpacker's lock: it may feed or inspect it.
TEST(TcpSocketReceiveTsanTest, TheReceiveFunctionRunsOutsideTheListLock) {
    Link link;
    int pendingSeen = -1;
    link.h.onReceive = [&](auto&) {
        // The hook runs again when "inner" is delivered; without this return each delivery would
        // feed another frame and the messages would never end.
        if (pendingSeen >= 0) return;
        const auto f = Frame("inner");
        // Safe for the stream only because "outer" was sent whole and nothing follows it, so the
        // unpacker stands at a frame head. If the list's lock were held around the call, an
        // ordinary mutex would hang here.
        link.h.tcp.Unpacker().UnpackMessage(f, static_cast<int>(f.size()));
        pendingSeen = link.h.tcp.Unpacker().PendingCount();
        link.h.tcp.BXUpdate();  // a nested pump delivers nothing and loses nothing
    };
    const auto f = Frame("outer");
    ASSERT_TRUE(SendAllFd(link.peer, f));
    ASSERT_TRUE(link.h.PumpUntil([&] { return link.h.AllDelivered().size() == 2; }));
    // Only "inner" is pending, so "outer" had left the list before the receive function was
    // called.
    EXPECT_EQ(pendingSeen, 1);
    EXPECT_EQ(link.h.AllDelivered(), (std::vector<std::string>{"outer", "inner"}));
    EXPECT_EQ(PoolActive(), 0);
}

TEST(TcpSocketReceiveTsanTest, AServerCloseOrResetRunsTheDisconnectActionAtAPump) {
    for (const bool reset : {false, true}) {
        Link link;
        const auto f = Frame("last words");
        ASSERT_TRUE(SendAllFd(link.peer, f));
        // The message must be unpacked before the link is cut, because a reset may discard bytes
        // that the receiver has not read yet.
        Deadline d(5000);
        while (link.h.tcp.Unpacker().PendingCount() < 1 && !d.Passed())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The two endings reach the reader differently: a plain close as end of stream, a reset as
        // a read error. Both must lead to the same result.
        if (reset) ResetFd(link.peer);
        else ::close(link.peer);
        link.peer = -1;
        ASSERT_TRUE(link.h.PumpUntil([&] { return link.h.disconnects > 0; })) << reset;
        EXPECT_EQ(link.h.disconnects, 1);
        EXPECT_EQ(link.h.tcp.State(), ModuleState::CLOSE);
        EXPECT_FALSE(link.h.tcp.IsConnected());
        // The message that was waiting is not lost: it has been delivered by the end of the pump
        // that runs the disconnect action.
        EXPECT_EQ(link.h.AllDelivered(), (std::vector<std::string>{"last words"}));
        // The loss is handled once; later pumps must not run the action again.
        for (int i = 0; i < 5; ++i) link.h.tcp.BXUpdate();
        EXPECT_EQ(link.h.disconnects, 1);
    }
}

TEST(TcpSocketReceiveTsanTest, AReadErrorAfterTheScriptsClosedRunsNothing) {
    Link link;
    ::close(link.peer);
    link.peer = -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let the thread see the end
    // The loss has not been pumped yet, so closing now must drop it: the scripts ended the link
    // themselves and expect no disconnect action. Should the thread be slower than the sleep, the
    // expected result is the same.
    link.h.tcp.SocketClose(false);
    for (int i = 0; i < 5; ++i) link.h.tcp.BXUpdate();
    EXPECT_EQ(link.h.disconnects, 0);
}

TEST(TcpSocketReceiveTsanTest, ALengthRunningPastTheStreamNeitherCrashesNorLeaks) {
    Link link;
    // The head 100, 0 announces 100 bytes, so 90 are still missing when the peer closes.
    const uint8_t truncated[] = {100, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};  // 10 of 100 body bytes
    ASSERT_TRUE(SendAllFd(link.peer, Frame("whole")));
    ASSERT_TRUE(SendAllFd(link.peer, truncated));
    ::close(link.peer);
    link.peer = -1;
    ASSERT_TRUE(link.h.PumpUntil([&] { return link.h.disconnects > 0; }));
    EXPECT_EQ(link.h.AllDelivered(), (std::vector<std::string>{"whole"}));
    // Two bytes needed means the unpacker waits for a fresh head: the cut frame was dropped, not
    // kept for the next stream.
    EXPECT_EQ(link.h.tcp.Unpacker().HeadNeed(), 2);
    EXPECT_EQ(PoolActive(), 0);
}

TEST(TcpSocketReceiveTsanTest, MessagesCompletedBeforeACloseAreStillDelivered) {
    Link link;
    ASSERT_TRUE(SendAllFd(link.peer, Frame("before close")));
    Deadline d(5000);
    while (link.h.tcp.Unpacker().PendingCount() < 1 && !d.Passed())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Closing leaves the pending list alone, and the next pump delivers it although the socket is
    // closed.
    link.h.tcp.SocketClose(false);
    link.h.tcp.BXUpdate();
    EXPECT_EQ(link.h.AllDelivered(), (std::vector<std::string>{"before close"}));
}

TEST(TcpSocketLifecycleTsanTest, AReconnectWithoutACloseStartsTheNewStreamAtAHead) {
    LoopbackServer server;
    TcpHarness h;
    int peer = h.ConnectTo(server);
    ASSERT_GE(peer, 0);
    // The old link dies inside a frame: 3 of its 10 body bytes came.
    const uint8_t partial[] = {10, 0, 'o', 'l', 'd'};
    ASSERT_TRUE(SendAllFd(peer, partial));
    // Neither this wait nor the next one pumps: both states change on the receive side, and a pump
    // would handle the loss that has to stay unhandled here.
    Deadline got(5000);
    while (h.tcp.Unpacker().BodyNeed() != 7 && !got.Passed()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(h.tcp.Unpacker().BodyNeed(), 7);
    CloseFd(peer);
    Deadline down(5000);
    while (h.tcp.IsConnected() && !down.Passed()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(h.tcp.IsConnected());

    // The scripts reconnect before a pump has handled the loss (as the manager's
    // ReConnect does): the new stream must not continue the old frame.
    h.Connect();
    // The first result came from ConnectTo, the second belongs to this reconnect.
    ASSERT_TRUE(h.PumpUntil([&] { return h.results.size() == 2; }));
    ASSERT_EQ(h.results.back(), 0);
    peer = server.Accept();
    ASSERT_GE(peer, 0);
    // Were the old frame continued, its 7 missing bytes would swallow this 5-byte frame and the
    // 2-byte head of the next. Then "st" would be read as a head, 115 + 116 * 256 = 29811, and the
    // wait for a second message would run out.
    ASSERT_TRUE(SendAllFd(peer, Frame("new")));
    ASSERT_TRUE(SendAllFd(peer, Frame("stream")));
    ASSERT_TRUE(h.PumpUntil([&] { return h.AllDelivered().size() >= 2; }, 2000));
    EXPECT_EQ(h.AllDelivered(), (std::vector<std::string>{"new", "stream"}));
    CloseFd(peer);
}

TEST(TcpSocketLifecycleTsanTest, CloseKeepsTheThreadAndAReconnectReadsAgain) {
    LoopbackServer server;
    TcpHarness h;
    int peer = h.ConnectTo(server);
    ASSERT_GE(peer, 0);
    h.tcp.SocketClose(false);
    EXPECT_EQ(h.tcp.State(), ModuleState::CLOSE);
    // With false the thread outlives the link, and the reconnect below must get it reading from
    // the new one.
    EXPECT_TRUE(h.tcp.IsReceiveThreadRunning());
    CloseFd(peer);
    peer = h.ConnectTo(server);
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(SendAllFd(peer, Frame("again")));
    ASSERT_TRUE(h.PumpUntil([&] { return !h.deliveries.empty(); }));
    EXPECT_EQ(h.AllDelivered(), (std::vector<std::string>{"again"}));
    CloseFd(peer);
}

TEST(TcpSocketLifecycleTsanTest, AFinalCloseEndsTheThreadAndAReconnectReadsAgain) {
    // Attached threads are compared with this starting count, so others that are already attached
    // do not matter.
    const int attachedBefore = android::ThreadAttach::AttachedThreads();
    LoopbackServer server;
    TcpHarness h;
    int peer = h.ConnectTo(server);
    ASSERT_GE(peer, 0);
    // The receive thread attaches in its own time after the connect, so the count has to be
    // polled.
    Deadline started(5000);
    while (android::ThreadAttach::AttachedThreads() == attachedBefore && !started.Passed())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(android::ThreadAttach::AttachedThreads(), attachedBefore + 1);
    h.tcp.SocketClose(true);
    EXPECT_EQ(h.tcp.State(), ModuleState::EXIT);
    // The state is EXIT at once, but the thread may take a little longer to leave.
    Deadline d(5000);
    while (h.tcp.IsReceiveThreadRunning() && !d.Passed()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(h.tcp.IsReceiveThreadRunning());
    // Read with no further wait, so the thread must detach before it reports that it is no longer
    // running.
    EXPECT_EQ(android::ThreadAttach::AttachedThreads(), attachedBefore);  // detached on the way out
    CloseFd(peer);
    peer = h.ConnectTo(server);
    ASSERT_GE(peer, 0);
    // EXIT is not final: a new Init and Connect bring the socket back to NORMAL.
    EXPECT_EQ(h.tcp.State(), ModuleState::NORMAL);
    ASSERT_TRUE(SendAllFd(peer, Frame("back")));
    ASSERT_TRUE(h.PumpUntil([&] { return !h.deliveries.empty(); }));
    EXPECT_EQ(h.AllDelivered(), (std::vector<std::string>{"back"}));
    CloseFd(peer);
}

TEST(TcpSocketLifecycleTsanTest, QuitLeavesNothingConnectedAndEndsTheThread) {
    LoopbackServer server;
    TcpHarness h;
    int peer = h.ConnectTo(server);
    ASSERT_GE(peer, 0);
    h.tcp.OnApplicationQuit();
    EXPECT_FALSE(h.tcp.IsConnected());
    Deadline d(5000);
    while (h.tcp.IsReceiveThreadRunning() && !d.Passed()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(h.tcp.IsReceiveThreadRunning());
    EXPECT_TRUE(ReadAvailable(peer, 1000).empty());  // the server sees the close
    CloseFd(peer);
}

TEST(TcpSocketLifecycleTsanTest, DestructionWithPendingMessagesReturnsEveryBuffer) {
    LoopbackServer server;
    {
        // The inner scope destroys the harness before the pool is checked.
        TcpHarness h;
        int peer = h.ConnectTo(server);
        ASSERT_GE(peer, 0);
        ASSERT_TRUE(SendAllFd(peer, Frame("never read")));
        // One body byte of 9, so a half-filled message may be held besides the complete one when
        // the socket goes away.
        const uint8_t partial[] = {9, 0, 1};
        ASSERT_TRUE(SendAllFd(peer, partial));
        Deadline d(5000);
        while (h.tcp.Unpacker().PendingCount() < 1 && !d.Passed())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        CloseFd(peer);
    }
    // Checked straight after destruction, so the receive thread must have given up its buffers by
    // the time the destructor returns.
    EXPECT_EQ(PoolActive(), 0);
}

// A reconnect right after a final close, while the old thread may still be on its way
// out, still ends with a thread that reads.
TEST(TcpSocketLifecycleTsanTest, FinalClosesAndImmediateReconnectsKeepReading) {
    LoopbackServer server;
    TcpHarness h;
    // Repeated because the overlap of the old thread's exit and the new connect depends on timing.
    for (int round = 0; round < 20; ++round) {
        int peer = h.ConnectTo(server);
        ASSERT_GE(peer, 0) << round;
        const std::string body = "round " + std::to_string(round);
        ASSERT_TRUE(SendAllFd(peer, Frame(body)));
        // Deliveries add up over the rounds, so round 0 waits for 1 message and round 19 for 20.
        ASSERT_TRUE(h.PumpUntil([&] { return h.AllDelivered().size() == static_cast<size_t>(round + 1); })) << round;
        EXPECT_EQ(h.AllDelivered().back(), body);
        // No wait for the thread to end: the next round's connect is meant to catch it on its way
        // out.
        h.tcp.SocketClose(true);
        CloseFd(peer);
    }
    EXPECT_EQ(PoolActive(), 0);
}

namespace {

// Breaks the "never throws" promise of script functions on its first call.
struct ThrowsFirst : BX::ScriptFunction {
    int calls = 0;
    bool Call(std::span<const BX::ScriptValue>, BX::ScriptValue*) override {
        // The count goes up before the throw, so the test can see that the failed call took place.
        if (++calls == 1) throw std::runtime_error("script broke");
        return true;
    }
};

}  // namespace

TEST(TcpSocketReceiveTsanTest, AReceiveFunctionThatThrowsIsLoggedAndLaterMessagesStillArrive) {
    engine::LogCapture log;
    LoopbackServer server;
    TcpHarness h;
    auto fn = std::make_shared<ThrowsFirst>();
    // Must come before ConnectTo, whose Init hands recv to the socket.
    h.recv = fn;
    int peer = h.ConnectTo(server);
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(SendAllFd(peer, Frame("one")));
    // The call count is watched because this function does not fill deliveries. An exception that
    // escaped BXUpdate would leave PumpUntil and fail the test here.
    ASSERT_TRUE(h.PumpUntil([&] { return fn->calls >= 1; }));
    ASSERT_TRUE(SendAllFd(peer, Frame("two")));
    // "two" is sent after the throw, so it needs a second call. Whatever BXUpdate sets up around
    // the call must be undone on a throw as well, or this call never comes.
    EXPECT_TRUE(h.PumpUntil([&] { return fn->calls >= 2; })) << "the transport stopped delivering";
    EXPECT_TRUE(log.ContainsFragment("[TcpSocket] the receive function failed: script broke"));
    // The buffer of "one" has to go back too, although its call did not return normally.
    EXPECT_EQ(PoolActive(), 0);
    CloseFd(peer);
}
