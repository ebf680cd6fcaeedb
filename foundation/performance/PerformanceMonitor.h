#pragma once
// BX::PerformanceMonitor: the performance report for the scripts, a component on the
// shared host object. Made by the first use of Instance(); when it starts (the frame
// after) it takes the version and channel from the configuration and the device figures
// from the engine, and when it has an address by then it posts a form to that address
// every 60 seconds of scaled time:
//   codename, version, deviceModel, operatingSystem, graphicsDeviceName, idenfity,
//   time (real-time minutes, rounded up), fps (smoothed), memory (allocated bytes),
//   mono (garbage-collected heap bytes), channel
// as application/x-www-form-urlencoded, through the engine's web request. Answers and
// failures are ignored; there is no retry. An address set after the start is never used.
// An upload that has not ended after kUploadTimeout seconds of unscaled time is aborted
// and counts as ended, so a server that never answers cannot stop the reports (or hold
// a connection) for the rest of the run. Main thread only.
//
// The post goes through the engine's web request (platform layer) with the URL-form
// encoder the HTTP layer shares (foundation/text/UrlEncoding), so this foundation piece
// needs nothing of content/.
#include <cstdint>
#include <string>
#include <utility>

#include "foundation/singleton/SingletonManager.h"
#include "foundation/text/UrlEncoding.h"
#include "platform/engine/Routine.h"

namespace BX {

class PerformanceMonitor : public SingletonManager<PerformanceMonitor> {
public:
    // The product name a start gives an empty code name (the engine stand-in has none).
    static constexpr const char* kProductName = "bxclient";
    static constexpr float kReportInterval = 60.0f;
    static constexpr float kUploadTimeout = 30.0f;

    void SetCodeName(std::string v) { codeName = std::move(v); }
    void SetVersion(std::string v) { version = std::move(v); }
    void SetChannel(std::string v) { channel = std::move(v); }
    void SetIdentify(std::string v) { identify = std::move(v); }
    void SetURL(std::string v) { url = std::move(v); }
    // The smoothed frame rate.
    float FPS() const { return fps; }

    // The form of the next report, from the current figures (in the order sent).
    FormFields ReportFields() const;
    // Reports posted (sent and ended, whatever the answer).
    int ReportsSent() const { return reportsSent_; }

protected:
    void Start() override;
    void Update() override;

private:
    engine::Routine ReportRoutine();
    engine::Routine Upload();

    std::string codeName;
    std::string version;
    std::string channel;
    std::string deviceModel;
    std::string operatingSystem;
    std::string identify;
    std::string graphicsDeviceName;
    std::string url;
    int time = 0;
    float fps = 0;
    int64_t memory = 0;
    int64_t managedMemory = 0;
    float deltaTime = 1.0f / 60.0f;
    int reportsSent_ = 0;
};

}  // namespace BX
