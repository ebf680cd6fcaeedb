#pragma once
// CrashReporterInit: starts the crash-report service. QDSDKManager runs it after every
// successful publishing-SDK login. Not visible to scripts.
#include <string>

class CrashReporterInit {
public:
    // On the service, in this order: debug mode off; default settings (channel, version,
    // user = deviceId, delay 0); automatic reports from the error level up; no automatic
    // quit after a report; start with appID.
    static void Init(const std::string& channel, const std::string& version, const std::string& deviceId,
                     const std::string& appID);
};
