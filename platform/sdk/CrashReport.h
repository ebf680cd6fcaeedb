#pragma once
// Stand-in for the crash-report service: its agent class as the game and the scripts
// call it (configuration, start, user id, reports and log lines). Nothing is reported
// anywhere: every call is recorded in order with its arguments as texts, and the
// settings the calls made are kept, so tests can read both.
//
// Callable from any thread (one lock guards the record and the settings).
#include <cstdint>
#include <string>
#include <vector>

namespace sdk::crash {

// The service's log levels, lowest first.
enum class LogSeverity : int { LogDebug = 0, LogInfo = 1, LogWarning = 2, LogAssert = 3, LogError = 4, LogException = 5 };

// One call on the agent: its name and its arguments as texts (booleans "true" or
// "false", numbers in decimal, levels by their names).
struct ServiceCall {
    std::string name;
    std::vector<std::string> args;
    bool operator==(const ServiceCall&) const = default;
};

// What the calls so far have set.
struct ServiceSettings {
    bool debugMode = false;
    std::string channel, version, user;
    int64_t delayMs = 0;
    LogSeverity autoReportLevel = LogSeverity::LogException;
    bool autoQuitApplication = false;
    std::string appId;
    int starts = 0;  // InitWithAppId calls
    std::string userId;
};

class CrashReportAgent {
public:
    static void ConfigDebugMode(bool enable);
    // Channel, version, user and the delay (ms) before the service starts its work.
    static void ConfigDefault(const std::string& channel, const std::string& version, const std::string& user, int64_t delay);
    // Log lines at this level or above are reported by themselves.
    static void ConfigAutoReportLogLevel(LogSeverity level);
    static void ConfigAutoQuitApplication(bool autoQuit);
    // Starts the service with the application id.
    static void InitWithAppId(const std::string& appId);
    static bool IsInitialized();

    // Open to scripts as well.
    static void SetUserId(const std::string& userId);
    static void ReportException(const std::string& name, const std::string& message, const std::string& stackTrace);
    static void PrintLog(LogSeverity level, const std::string& message);

    // ---- the stand-in's record ----
    static std::vector<ServiceCall> Calls();
    static ServiceSettings Settings();
    // Forgets the record and the settings (a fresh service).
    static void Reset();
};

const char* SeverityName(LogSeverity level);

}  // namespace sdk::crash
