/*
 * Keeps an in-memory record of the calls made to the crash reporting service and of the settings
 * they lead to. Configuration and report calls go through Record, which appends the call with its
 * arguments as text and applies its change in one locked step. Calls, Settings and IsInitialized
 * read that state under the same lock, and Reset clears it.
 */
#include "platform/sdk/CrashReport.h"

#include <mutex>

namespace sdk::crash {
namespace {

// `lock` guards both other members.
struct State {
    std::mutex lock;
    std::vector<ServiceCall> calls;
    ServiceSettings settings;
};

// Built on first use; the language makes that initialisation thread-safe.
State& TheState() {
    static State state;
    return state;
}

const char* Bool(bool b) { return b ? "true" : "false"; }

// Records the call and applies its effect under the lock.
template <class Apply>
void Record(std::string name, std::vector<std::string> args, Apply apply) {
    // `apply` runs while the lock is held, so it must not call the agent again: the mutex is not
    // recursive. It finishes before Record returns, which is why callers' lambdas may capture
    // their parameters by reference.
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.lock);
    s.calls.push_back({std::move(name), std::move(args)});
    apply(s.settings);
}

}  // namespace

const char* SeverityName(LogSeverity level) {
    switch (level) {
        case LogSeverity::LogDebug: return "LogDebug";
        case LogSeverity::LogInfo: return "LogInfo";
        case LogSeverity::LogWarning: return "LogWarning";
        case LogSeverity::LogAssert: return "LogAssert";
        case LogSeverity::LogError: return "LogError";
        case LogSeverity::LogException: return "LogException";
    }
    // Reached by a value outside the enumerators, such as one cast from an integer.
    return "LogUnknown";
}

void CrashReportAgent::ConfigDebugMode(bool enable) {
    Record("ConfigDebugMode", {Bool(enable)}, [&](ServiceSettings& s) { s.debugMode = enable; });
}

void CrashReportAgent::ConfigDefault(const std::string& channel, const std::string& version, const std::string& user,
                                     int64_t delay) {
    Record("ConfigDefault", {channel, version, user, std::to_string(delay)}, [&](ServiceSettings& s) {
        s.channel = channel;
        s.version = version;
        s.user = user;
        s.delayMs = delay;
    });
}

void CrashReportAgent::ConfigAutoReportLogLevel(LogSeverity level) {
    Record("ConfigAutoReportLogLevel", {SeverityName(level)}, [&](ServiceSettings& s) { s.autoReportLevel = level; });
}

void CrashReportAgent::ConfigAutoQuitApplication(bool autoQuit) {
    Record("ConfigAutoQuitApplication", {Bool(autoQuit)}, [&](ServiceSettings& s) { s.autoQuitApplication = autoQuit; });
}

void CrashReportAgent::InitWithAppId(const std::string& appId) {
    Record("InitWithAppId", {appId}, [&](ServiceSettings& s) {
        s.appId = appId;
        // Counts starts instead of setting a flag: two calls leave 2, with the later appId kept.
        ++s.starts;
    });
}

// True from the first InitWithAppId until Reset. The query itself is not recorded.
bool CrashReportAgent::IsInitialized() {
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.lock);
    return s.settings.starts > 0;
}

void CrashReportAgent::SetUserId(const std::string& userId) {
    Record("SetUserId", {userId}, [&](ServiceSettings& s) { s.userId = userId; });
}

void CrashReportAgent::ReportException(const std::string& name, const std::string& message, const std::string& stackTrace) {
    // Reports change no settings, hence the empty lambda.
    Record("ReportException", {name, message, stackTrace}, [](ServiceSettings&) {});
}

void CrashReportAgent::PrintLog(LogSeverity level, const std::string& message) {
    Record("PrintLog", {SeverityName(level), message}, [](ServiceSettings&) {});
}

// Returns a copy, so later calls do not alter what the caller holds. Settings locks separately, so
// a call may land between the two reads.
std::vector<ServiceCall> CrashReportAgent::Calls() {
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.lock);
    return s.calls;
}

ServiceSettings CrashReportAgent::Settings() {
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.lock);
    return s.settings;
}

void CrashReportAgent::Reset() {
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.lock);
    s.calls.clear();
    // Also takes `starts` back to its default.
    s.settings = ServiceSettings{};
}

}  // namespace sdk::crash
