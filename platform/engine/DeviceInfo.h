#pragma once
// What the engine reports about the device it runs on. A headless run reports a
// fixed, plausible phone; tests set the fields they need. Readable from any thread.
#include <string>

namespace engine {

struct DeviceInfo {
    std::string deviceModel = "BX Phone";
    std::string operatingSystem = "Android OS 12 / API-31";
    std::string graphicsDeviceName = "Adreno (TM) 640";
    int systemMemorySize = 4096;  // megabytes
    std::string deviceUniqueIdentifier = "bx-standin-0000000000000001";

    // The current report (a copy).
    static DeviceInfo Get();
    // Replaces the report; later reads see the new values.
    static void Set(DeviceInfo info);
};

}  // namespace engine
