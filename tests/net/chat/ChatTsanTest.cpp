// The chat client's threads under load: the receive thread pushing while the main thread
// pops, handles, logs out, logs in again and reconnects. Also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <thread>

#include "net/chat/ChatManager.h"
#include "platform/engine/Log.h"
#include "tests/net/chat/ChatHarness.h"

using namespace chatharness;
using namespace BX::Chat;

namespace {

// Builds n server frames back to back in one buffer, with texts m0, m1 and so on, so that a single
// send carries many messages.
std::vector<uint8_t> Texts(int n) {
    std::vector<uint8_t> all;
    for (int i = 0; i < n; ++i) {
        auto f = ServerFrame(R"({"type":204,"data":{"group_id":"g","message":{"text":"m)" + std::to_string(i) + R"("}}})");
        all.insert(all.end(), f.begin(), f.end());
    }
    return all;
}

}  // namespace

TEST(ChatTsanTest, FloodWhileTheMainThreadHandlesLogsOutAndLogsInAgain) {
    engine::Log::SetConsoleLevel(3);
    ChatDriver d;
    bxtest::LoopbackServer server;
    int handled = 0;
    // handled is a plain int, which holds only while this callback runs on the main thread's
    // ticks. A call from the receive thread would race with the reads below.
    d.chat->SetReceiveCallLuaCallback(std::make_shared<BX::NativeScriptFunction>(
        [&](std::span<const BX::ScriptValue>, BX::ScriptValue*) {
            ++handled;
            return true;
        }));
    const std::vector<uint8_t> flood = Texts(500);
    for (int round = 0; round < 3; ++round) {
        int s = d.Connect(server);
        ASSERT_GE(s, 0);
        // The count carries over between rounds, so each round waits for 100 more. The flood holds
        // 500, so Logout can meet messages that are still queued or arriving.
        const int before = handled;
        std::thread sender([&] { bxtest::SendAllFd(s, flood, 2000); });
        EXPECT_TRUE(d.TickUntil([&] { return handled >= before + 100; }));  // ticking while the thread pushes
        // The sender must finish before the descriptor it writes to is closed.
        sender.join();
        d.chat->Logout();
        EXPECT_EQ(d.chat->PendingMessageCount(), 0u);
        bxtest::CloseFd(s);
    }
    EXPECT_GT(handled, 0);
}

TEST(ChatTsanTest, AServerThatKeepsClosingIsReconnectedEachTime) {
    engine::Log::SetConsoleLevel(3);
    ChatDriver d;
    bxtest::LoopbackServer server;
    d.Login(server.Port());
    for (int round = 0; round < 5; ++round) {
        // The connection can complete before Accept is called, because the kernel finishes the
        // handshake for a listening socket.
        ASSERT_TRUE(d.TickUntil([&] { return d.chat->ConnectedStatus() == EConnectStatus::Connected; }));
        int s = server.Accept();
        ASSERT_GE(s, 0);
        bxtest::SendAllFd(s, ServerFrame(R"({"type":100,"data":{}})"));
        // Waiting until the message is queued lets the single OnUpdate below handle it and send
        // the login request.
        ASSERT_TRUE(d.WaitPending(1));
        d.chat->OnUpdate();
        EXPECT_TRUE(ReadClientMessage(s).ok);  // the login request
        bxtest::CloseFd(s);
        // Without this wait the next round could take the old connection for a new one.
        ASSERT_TRUE(d.TickUntil([&] { return d.chat->ConnectedStatus() != EConnectStatus::Connected; }));
    }
    EXPECT_GE(d.chat->ConnectAttempts(), 5u);
    d.chat->Logout();
}
