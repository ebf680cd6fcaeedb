#pragma once
// The engine's log: three levels, thread-safe, with sinks a test can capture.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    // Writes one line at the given level. Callable from any thread.
    static void Write(LogLevel level, std::string_view text);
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }

    // The console sink prints lines at or above this level (default Info); set it to
    // a value above Error to silence the console.
    static void SetConsoleLevel(int level);
    static int ConsoleLevel();
};

// Collects every line written while it lives (lines still go to the console sink,
// filtered by its level). Captures nest; each sees every line.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    std::vector<std::string> Texts(LogLevel level) const;
    std::vector<std::string> Errors() const { return Texts(LogLevel::Error); }
    std::vector<std::string> Warnings() const { return Texts(LogLevel::Warning); }
    std::vector<std::string> Infos() const { return Texts(LogLevel::Info); }
    // True when some line at any level equals text exactly.
    bool Contains(std::string_view text) const;
    // True when some line at any level contains the fragment.
    bool ContainsFragment(std::string_view fragment) const;
    size_t Count() const;
    void Clear();

private:
    friend class Log;
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
};

}  // namespace engine
