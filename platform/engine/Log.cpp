/*
 * Sends each line to stderr, if its level passes the console level, and to the live captures,
 * whatever the level. Captures join a shared list when constructed and leave it when destroyed.
 * Write holds the registry mutex throughout, so its lines come out whole and reach the captures in
 * one order.
 */
#include "platform/engine/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace engine {
namespace {

// Lock order: registryMutex, then a capture's own mutex. Nothing else is taken inside.
std::mutex registryMutex;
// Built on first use, so a capture that is itself a static object can register during static
// initialisation.
std::vector<LogCapture*>& Captures() {
    static std::vector<LogCapture*> captures;
    return captures;
}
std::atomic<int> consoleLevel{0};

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    std::lock_guard<std::mutex> lock(registryMutex);
    if (static_cast<int>(level) >= consoleLevel.load(std::memory_order_relaxed)) {
        // Indexed by the level's value, so the tags must keep the order of LogLevel.
        static const char* const kTags[] = {"", "[warning] ", "[error] "};
        // The length is passed because a string_view need not end in a null character.
        std::fprintf(stderr, "%s%.*s\n", kTags[static_cast<int>(level)], static_cast<int>(text.size()), text.data());
    }
    for (LogCapture* capture : Captures()) {
        std::lock_guard<std::mutex> inner(capture->mutex_);
        capture->lines_.push_back(LogLine{level, std::string(text)});
    }
}

void Log::SetConsoleLevel(int level) { consoleLevel.store(level); }
int Log::ConsoleLevel() { return consoleLevel.load(); }

LogCapture::LogCapture() {
    std::lock_guard<std::mutex> lock(registryMutex);
    Captures().push_back(this);
}

LogCapture::~LogCapture() {
    // Waits for a Write in progress; once the pointer is gone from the list, no later Write can
    // touch the members about to be destroyed.
    std::lock_guard<std::mutex> lock(registryMutex);
    auto& captures = Captures();
    captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy made under the lock, so the caller can walk it while other threads go on
    // writing.
    return lines_;
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (const auto& line : lines_)
        if (line.level == level) out.push_back(line.text);
    return out;
}

bool LogCapture::Contains(std::string_view text) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; });
}

bool LogCapture::ContainsFragment(std::string_view fragment) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.text.find(fragment) != std::string::npos; });
}

size_t LogCapture::Count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_.size();
}

void LogCapture::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
}

}  // namespace engine
