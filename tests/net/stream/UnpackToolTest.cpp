/*
 * Feeds framed byte streams to UnpackTool in whole, split and oversized reads and compares the
 * messages that come out. A frame is a two-byte length, low byte first unless set otherwise,
 * followed by the body. Messages wait inside the tool until PopMessages moves them to a list, and
 * their buffers stay out of the shared pool until CleanupMessages, a later pop into the same list,
 * a drop or the tool's destruction returns them. Most tests therefore end by checking that the
 * pool has no active buffer left.
 */
#include "net/stream/UnpackTool.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "foundation/pools/ByteBufferPool.h"
#include "net/tcp/TcpSocket.h"

using namespace BX::Network::skynet;
using BX::Pool::ByteBufferPool;

namespace {

// Buffers now out of the pool. The count is shared by the whole process, so it is read under the
// pool's lock, and a test that leaks a buffer would disturb the counts of later ones.
int PoolActive() {
    std::lock_guard<std::recursive_mutex> lock(ByteBufferPool::poolLock);
    return ByteBufferPool::ActiveCount();
}

// Copies the bodies into strings, so they stay valid after the list's buffers go back to the pool.
std::vector<std::string> Bodies(MessageList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) out.emplace_back(list.At(i)->DataAsString());
    return out;
}

std::vector<std::string> PopAll(UnpackTool& tool) {
    MessageList list;
    tool.PopMessages(list);
    auto out = Bodies(list);
    UnpackTool::CleanupMessages(list);
    return out;
}

// Builds one frame. A body of 300 bytes gets the head 2C 01, as 300 is 0x012C. The body must not
// exceed 65535 bytes, or the length in the head would wrap.
std::vector<uint8_t> Frame(std::string_view body) {
    // Sized once and copied into: GCC 12 warns (-Warray-bounds) about a false overflow
    // when a two-byte vector is grown by insert in optimised builds.
    std::vector<uint8_t> out(2 + body.size());
    out[0] = static_cast<uint8_t>(body.size());
    out[1] = static_cast<uint8_t>(body.size() >> 8);
    std::copy(body.begin(), body.end(), out.begin() + 2);
    return out;
}

// The bodies "ABC" and "DE", each behind its length.
const std::vector<uint8_t> kTwoFrames = {0x03, 0x00, 0x41, 0x42, 0x43, 0x02, 0x00, 0x44, 0x45};

}  // namespace

// Every way of cutting the 9 bytes into reads (2^8 cut patterns) gives the same two messages.
TEST(UnpackTool, EverySplitOfTwoFramesGivesTheSameMessages) {
    for (unsigned cuts = 0; cuts < (1u << (kTwoFrames.size() - 1)); ++cuts) {
        UnpackTool tool(36000);
        size_t start = 0;
        for (size_t i = 1; i <= kTwoFrames.size(); ++i) {
            // Bit i - 1 set means a read ends after byte i, and the last byte always ends one.
            // With cuts = 5 (bits 0 and 2) the reads are byte 1, bytes 2 to 3 and bytes 4 to 9;
            // with cuts = 0 all nine bytes come in one read.
            if (i == kTwoFrames.size() || (cuts >> (i - 1) & 1u)) {
                tool.UnpackMessage(std::span(kTwoFrames).subspan(start, i - start), static_cast<int>(i - start));
                start = i;
            }
        }
        EXPECT_EQ(PopAll(tool), (std::vector<std::string>{"ABC", "DE"})) << "cuts " << cuts;
        // 2 means the tool stands at the start of a new head, with no half-read frame left over.
        EXPECT_EQ(tool.HeadNeed(), 2);
    }
    EXPECT_EQ(PoolActive(), 0);
}

// Bodies of random sizes (empty ones and ones longer than a read among them) in reads cut
// at random: whole frames inside a read and frames split across reads give the same
// messages, in order, over several pops.
TEST(UnpackTool, RandomBodiesInRandomReadsComeOutUnchanged) {
    // A fixed seed, so a failure repeats with the same bodies and cuts.
    std::mt19937 rng(7);
    UnpackTool tool(36000);
    MessageList list;
    for (int round = 0; round < 20; ++round) {
        std::vector<std::string> bodies;
        std::vector<uint8_t> stream;
        for (int i = 0; i < 300; ++i) {
            // About 10 in 100 bodies are empty, 85 are short and 5 have up to 9000 bytes. Reads
            // are at most 4096 bytes, so a body of the largest size spans at least three of them.
            const int pick = std::uniform_int_distribution<int>(0, 99)(rng);
            const int size = pick < 10 ? 0 : pick < 95 ? std::uniform_int_distribution<int>(1, 64)(rng)
                                                        : std::uniform_int_distribution<int>(65, 9000)(rng);
            std::string body(static_cast<size_t>(size), '\0');
            for (auto& ch : body) ch = static_cast<char>(rng());
            const auto f = Frame(body);
            stream.insert(stream.end(), f.begin(), f.end());
            bodies.push_back(std::move(body));
        }
        for (size_t at = 0; at < stream.size();) {
            const size_t n = std::min<size_t>(std::uniform_int_distribution<size_t>(1, 4096)(rng), stream.size() - at);
            tool.UnpackMessage(std::span(stream).subspan(at, n), static_cast<int>(n));
            at += n;
        }
        // The list still holds the last round's messages here. PopMessages returns those before it
        // fills the list, so only the final round needs a cleanup.
        tool.PopMessages(list);
        ASSERT_EQ(Bodies(list), bodies) << "round " << round;
    }
    UnpackTool::CleanupMessages(list);
    EXPECT_EQ(tool.HeadNeed(), 2);
    EXPECT_EQ(PoolActive(), 0);
}

TEST(UnpackTool, ALengthOfZeroIsAnEmptyMessage) {
    UnpackTool tool(36000);
    // An empty frame, then the head of a 5-byte body that never comes. The empty message must be
    // finished without waiting for a body byte, and the tool must then need 0 head bytes and 5
    // body bytes.
    const uint8_t bytes[] = {0x00, 0x00, 0x05, 0x00};
    tool.UnpackMessage(bytes, 4);
    MessageList list;
    tool.PopMessages(list);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.At(0)->Length(), 0);
    EXPECT_EQ(tool.HeadNeed(), 0);
    EXPECT_EQ(tool.BodyNeed(), 5);
    UnpackTool::CleanupMessages(list);
}

TEST(UnpackTool, ALongestBodyOf65535Bytes) {
    UnpackTool tool(36000);
    std::vector<uint8_t> bytes{0xFF, 0xFF};
    // The pattern repeats every 251 bytes, which does not divide the read size of 4096, so a block
    // copied to the wrong offset would not match by chance.
    for (int i = 0; i < 65535; ++i) bytes.push_back(static_cast<uint8_t>(i % 251));
    // 65537 bytes make 16 full reads and a last one of a single byte.
    for (size_t at = 0; at < bytes.size(); at += 4096) {
        const size_t n = std::min<size_t>(4096, bytes.size() - at);
        tool.UnpackMessage(std::span(bytes).subspan(at, n), static_cast<int>(n));
    }
    MessageList list;
    tool.PopMessages(list);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.At(0)->Length(), 65535);
    // The buffer is larger than the message, so Length() and not the size of Data() tells where
    // the body ends.
    EXPECT_EQ(list.At(0)->Data().size(), 65536u);
    EXPECT_EQ(list.At(0)->DataAtIndex(65534), static_cast<uint8_t>(65534 % 251));
    EXPECT_EQ(list.At(0)->DataAtIndex(1000), static_cast<uint8_t>(1000 % 251));
    UnpackTool::CleanupMessages(list);
    EXPECT_EQ(PoolActive(), 0);
}

TEST(UnpackTool, AFullListDropsTheOldestAndCountsIt) {
    UnpackTool tool(3);
    for (const char* body : {"1", "2", "3", "4"}) {
        const auto f = Frame(body);
        tool.UnpackMessage(f, static_cast<int>(f.size()));
    }
    EXPECT_EQ(tool.DroppedCount(), 1u);
    EXPECT_EQ(PoolActive(), 3);  // the dropped buffer went back to the pool
    EXPECT_EQ(PopAll(tool), (std::vector<std::string>{"2", "3", "4"}));
}

// A long run past the cap: the oldest keeps being dropped, one per message, in order.
TEST(UnpackTool, ALongRunPastTheCapKeepsTheNewestInOrder) {
    UnpackTool tool(100);
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 1000; ++i) {
            const auto f = Frame(std::to_string(i));
            tool.UnpackMessage(f, static_cast<int>(f.size()));
        }
        EXPECT_EQ(tool.PendingCount(), 100);
        const auto bodies = PopAll(tool);
        ASSERT_EQ(bodies.size(), 100u);
        for (int i = 0; i < 100; ++i) EXPECT_EQ(bodies[static_cast<size_t>(i)], std::to_string(900 + i));
    }
    // Each round sends 1000 messages and keeps 100, so 900 are dropped per round. The count
    // carries on over a pop and is not reset.
    EXPECT_EQ(tool.DroppedCount(), 1800u);
    EXPECT_EQ(PoolActive(), 0);
}

TEST(UnpackTool, TheTransportsCapOf36000) {
    UnpackTool tool(TcpSocket::MAX_MSG_COUNT);
    std::vector<uint8_t> stream;
    for (int i = 0; i < 36005; ++i) {
        const auto f = Frame(std::to_string(i));
        stream.insert(stream.end(), f.begin(), f.end());
    }
    // The whole stream in one read, so the cap must hold inside a single call too. Five messages
    // too many means "0" to "4" are dropped and "5" is the oldest left.
    tool.UnpackMessage(stream, static_cast<int>(stream.size()));
    EXPECT_EQ(tool.PendingCount(), 36000);
    EXPECT_EQ(tool.DroppedCount(), 5u);
    const auto bodies = PopAll(tool);
    ASSERT_EQ(bodies.size(), 36000u);
    EXPECT_EQ(bodies.front(), "5");
    EXPECT_EQ(bodies.back(), "36004");
    EXPECT_EQ(PoolActive(), 0);
}

TEST(UnpackTool, ClearInMidBodyReturnsItsBufferAndKeepsPendingMessages) {
    UnpackTool tool(36000);
    const auto first = Frame("ok");
    tool.UnpackMessage(first, static_cast<int>(first.size()));
    const uint8_t partial[] = {10, 0, 'x'};  // 1 byte of a 10-byte body
    tool.UnpackMessage(partial, 3);
    // One buffer for the pending "ok" and one for the unfinished body.
    EXPECT_EQ(PoolActive(), 2);
    // Also puts the tool back at the start of a head. Otherwise the five bytes of the next frame
    // would be taken as part of the nine still missing from the old body.
    tool.Clear();
    EXPECT_EQ(PoolActive(), 1);
    EXPECT_EQ(tool.HeadNeed(), 2);
    const auto next = Frame("new");
    tool.UnpackMessage(next, static_cast<int>(next.size()));
    EXPECT_EQ(PopAll(tool), (std::vector<std::string>{"ok", "new"}));
    EXPECT_EQ(PoolActive(), 0);
}

TEST(UnpackTool, PopMessagesGivesBackWhatTheListStillHeld) {
    UnpackTool tool(36000);
    const auto f = Frame("a");
    tool.UnpackMessage(f, static_cast<int>(f.size()));
    MessageList list;
    tool.PopMessages(list);
    tool.UnpackMessage(f, static_cast<int>(f.size()));
    tool.PopMessages(list);  // the first "a" is returned to the pool, not lost
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(PoolActive(), 1);
    UnpackTool::CleanupMessages(list);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(PoolActive(), 0);
}

TEST(UnpackTool, LengthBeyondTheBufferAndNonPositiveLengths) {
    UnpackTool tool(36000);
    const auto f = Frame("xyz");
    // Zero and negative lengths consume nothing, so the tool still waits for a full head
    // afterwards.
    tool.UnpackMessage(f, 0);
    tool.UnpackMessage(f, -3);
    EXPECT_EQ(tool.HeadNeed(), 2);
    tool.UnpackMessage(f, 1000);  // only the bytes that are there
    EXPECT_EQ(PopAll(tool), (std::vector<std::string>{"xyz"}));
}

TEST(UnpackTool, BigEndianHead) {
    UnpackTool tool(36000);
    tool.SetBigEdian(true);
    // Read low byte first, this head would mean 512 bytes and no message would come out. The order
    // is set before the first byte arrives.
    const uint8_t bytes[] = {0x00, 0x02, 'h', 'i'};
    tool.UnpackMessage(bytes, 4);
    EXPECT_EQ(PopAll(tool), (std::vector<std::string>{"hi"}));
}

TEST(UnpackTool, DestructionReturnsEveryBuffer) {
    {
        UnpackTool tool(36000);
        const auto f = Frame("kept");
        tool.UnpackMessage(f, static_cast<int>(f.size()));
        // Two bytes of a 50-byte body, so the tool is destroyed with one finished message and one
        // unfinished buffer.
        const uint8_t partial[] = {50, 0, 1, 2};
        tool.UnpackMessage(partial, 4);
        EXPECT_EQ(PoolActive(), 2);
    }
    EXPECT_EQ(PoolActive(), 0);
}

// One thread unpacks while another pops: nothing is lost, nothing reordered.
TEST(UnpackToolTsanTest, AProducerThreadAndAPoppingThread) {
    // The cap is above the 20000 messages sent, so none is dropped even if the popping thread
    // falls far behind.
    UnpackTool tool(36000);
    constexpr int kMessages = 20000;
    std::thread producer([&] {
        for (int i = 0; i < kMessages; ++i) {
            const auto f = Frame(std::to_string(i));
            // Cut each frame in two reads to cross the head/body border.
            tool.UnpackMessage(std::span(f).first(1), 1);
            tool.UnpackMessage(std::span(f).subspan(1), static_cast<int>(f.size() - 1));
        }
    });
    std::vector<std::string> got;
    MessageList list;
    // The limit on spins ends the loop if messages are lost, so the test fails on the count
    // instead of hanging.
    for (int spins = 0; got.size() < kMessages && spins < 10000000; ++spins) {
        tool.PopMessages(list);
        for (auto& body : Bodies(list)) got.push_back(body);
        UnpackTool::CleanupMessages(list);
    }
    // Joined before the first ASSERT, because an early return with the thread still joinable would
    // end the process.
    producer.join();
    ASSERT_EQ(got.size(), static_cast<size_t>(kMessages));
    for (int i = 0; i < kMessages; ++i) ASSERT_EQ(got[static_cast<size_t>(i)], std::to_string(i));
    EXPECT_EQ(PoolActive(), 0);
}
