#pragma once
// Shared by the chat client's tests and benchmark (no test framework inside): a chat
// server on 127.0.0.1 that the test starts itself (raw POSIX sockets), the framing of
// both directions, and a driver that ticks the client on the engine's real-time clock
// (a ManualClock the test advances) with waits bounded in wall time.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "net/chat/ChatManager.h"
#include "platform/engine/Engine.h"
#include "tests/net/LoopbackServer.h"

namespace chatharness {

using BX::Chat::ChatManager;

// A server text: 4-byte big-endian length of the text alone, then the text.
inline std::vector<uint8_t> ServerFrame(std::string_view text) {
    const uint32_t n = static_cast<uint32_t>(text.size());
    std::vector<uint8_t> out{uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    out.insert(out.end(), text.begin(), text.end());
    return out;
}
inline std::vector<uint8_t> RawLength(uint32_t n) { return {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)}; }

// One client message as the server reads it: the length field (4 + text) and the text.
struct ClientMessage {
    uint32_t length = 0;
    std::string text;
    bool ok = false;
};

// Reads one client message from the server side of a connection.
inline ClientMessage ReadClientMessage(int fd, int timeoutMs = 3000) {
    ClientMessage m;
    const auto head = bxtest::ReadBytes(fd, 4, timeoutMs);
    if (head.size() != 4) return m;
    m.length = (uint32_t(head[0]) << 24) | (uint32_t(head[1]) << 16) | (uint32_t(head[2]) << 8) | head[3];
    if (m.length < 4) return m;
    const auto body = bxtest::ReadBytes(fd, m.length - 4, timeoutMs);
    m.text.assign(body.begin(), body.end());
    m.ok = body.size() == m.length - 4;
    return m;
}

// True when the peer has closed its side (an orderly end or a reset) within timeoutMs.
inline bool PeerClosed(int fd, int timeoutMs = 3000) {
    bxtest::Deadline deadline(timeoutMs);
    while (!deadline.Passed()) {
        if (!bxtest::WaitFd(fd, POLLIN, 50)) continue;
        uint8_t b[256];
        const ssize_t n = ::recv(fd, b, sizeof b, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return true;
    }
    return false;
}

inline const char* kType100 = R"({"type":100,"data":{}})";

// An engine on a manual clock and the chat client, ticked by hand.
struct ChatDriver {
    engine::Engine engine;
    ChatManager* chat = nullptr;

    ChatDriver() {
        engine.manualClock()->Set(1.0);
        ChatManager::DestroyInstance();
        chat = ChatManager::GetInstance();
    }
    ~ChatDriver() { ChatManager::DestroyInstance(); }

    float Now() const { return engine::Time::realtimeSinceStartup(); }
    void Advance(double seconds) { engine.manualClock()->Advance(seconds); }

    // Ticks (advancing the clock by stepSeconds each time, about 1 ms of wall time apart)
    // until pred holds; false after boundMs of wall time.
    bool TickUntil(const std::function<bool()>& pred, double stepSeconds = 0, int boundMs = 5000) {
        bxtest::Deadline deadline(boundMs);
        for (;;) {
            Advance(stepSeconds);
            chat->OnUpdate();
            if (pred()) return true;
            if (deadline.Passed()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Waits (wall time) until the receive thread has pushed n texts.
    bool WaitPending(size_t n, int boundMs = 3000) {
        bxtest::Deadline deadline(boundMs);
        while (chat->PendingMessageCount() < n) {
            if (deadline.Passed()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void Login(uint16_t port, const char* server = "s1", const char* user = "u1", const char* name = "Ann", int vip = 3,
               const char* country = "cn") {
        chat->Login("127.0.0.1", port, server, user, name, vip, country);
    }
    // Logs in, ticks until connected and accepts on the server: the server side's
    // descriptor, or -1.
    int Connect(bxtest::LoopbackServer& server) {
        Login(server.Port());
        if (!TickUntil([&] { return chat->ConnectedStatus() == BX::Chat::EConnectStatus::Connected; })) return -1;
        return server.Accept();
    }
};

}  // namespace chatharness
