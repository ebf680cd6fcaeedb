/*
 * Sets up the crash-report service through static calls on its agent, with all configuration made
 * before the InitWithAppId call that starts it; nothing is stored here.
 */
#include "net/sdk/CrashReporterInit.h"

#include "platform/sdk/CrashReport.h"

void CrashReporterInit::Init(const std::string& channel, const std::string& version, const std::string& deviceId,
                             const std::string& appID) {
    using sdk::crash::CrashReportAgent;
    CrashReportAgent::ConfigDebugMode(false);
    CrashReportAgent::ConfigDefault(channel, version, deviceId, 0);
    CrashReportAgent::ConfigAutoReportLogLevel(sdk::crash::LogSeverity::LogError);
    CrashReportAgent::ConfigAutoQuitApplication(false);
    CrashReportAgent::InitWithAppId(appID);
}
