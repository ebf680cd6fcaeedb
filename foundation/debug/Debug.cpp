/*
 * Sends log lines to the engine log on the main thread and parks lines from other threads in one
 * locked queue. The main thread drains that queue after each line of its own, or when
 * CheckThreadLog is called directly. A main-thread line can therefore appear before lines queued
 * earlier.
 */
#include "foundation/debug/Debug.h"

#include <deque>
#include <mutex>

#include "platform/engine/Log.h"
#include "platform/engine/MainThread.h"

namespace BX {
namespace {

struct Queued {
    engine::LogLevel level;
    std::string text;
};

// Guards the thread queue only; the engine log is written outside it.
std::mutex queueMutex;
std::deque<Queued>& Queue() {
    static std::deque<Queued> q;
    return q;
}

void Write(engine::LogLevel level, std::string_view text) {
    if (!engine::IsMainThread()) {
        std::lock_guard<std::mutex> lock(queueMutex);
        // Copies the text, as the caller's view may be gone before the drain.
        Queue().push_back(Queued{level, std::string(text)});
        return;
    }
    engine::Log::Write(level, text);
    Debug::CheckThreadLog();
}

}  // namespace

void Debug::Log(std::string_view message) { Write(engine::LogLevel::Info, message); }
void Debug::LogWarning(std::string_view message) { Write(engine::LogLevel::Warning, message); }
void Debug::LogError(std::string_view message) { Write(engine::LogLevel::Error, message); }

void Debug::CheckThreadLog() {
    if (!engine::IsMainThread()) return;
    std::deque<Queued> pending;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        if (Queue().empty()) return;
        // Takes the whole batch at once; lines queued during the writes wait for the next drain.
        pending.swap(Queue());
    }
    for (const auto& q : pending) engine::Log::Write(q.level, q.text);
}

}  // namespace BX
