/*
 * Samples frame rate, time and memory and posts them, with device and build details, as a form at
 * a fixed interval. Start fills the figures that stay the same and launches the report loop, while
 * Update keeps a smoothed frame time from which the form takes its rate. The loop refreshes time
 * and memory right before each upload and waits for that upload to end, so its uploads don't
 * overlap.
 */
#include "foundation/performance/PerformanceMonitor.h"

#include <charconv>
#include <cmath>

#include "foundation/config/GameConfig.h"
#include "foundation/framedriver/YieldHelper.h"
#include "foundation/performance/MemoryReport.h"
#include "platform/engine/DeviceInfo.h"
#include "platform/engine/Engine.h"
#include "platform/engine/WebRequest.h"

namespace BX {

namespace {

// The shortest text that reads back as the same float ("60", "59.99999").
std::string FloatText(float v) {
    // The shortest float text takes about 15 characters, so the "0" fallback is just a guard.
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

}  // namespace

void PerformanceMonitor::Start() {
    if (codeName.empty()) codeName = kProductName;
    // A code name set earlier is kept, but an earlier version, channel or identifier is
    // overwritten here.
    version = Conf::GameConfig::GitVersion().value_or("");
    channel = Conf::GameConfig::ChannelName().value_or("");
    const engine::DeviceInfo device = engine::DeviceInfo::Get();
    deviceModel = device.deviceModel;
    operatingSystem = device.operatingSystem;
    graphicsDeviceName = device.graphicsDeviceName;
    identify = device.deviceUniqueIdentifier;
    StartCoroutine(ReportRoutine());
}

void PerformanceMonitor::Update() {
    // Moves a tenth of the way to the newest frame time: from 1/60 s, one frame of 0.1167 s gives
    // 0.0267 s, so fps drops to 37.5, not 8.6.
    deltaTime += (engine::Time::unscaledDeltaTime() - deltaTime) * 0.1f;
    fps = 1.0f / deltaTime;
}

FormFields PerformanceMonitor::ReportFields() const {
    return {
        {"codename", codeName},
        {"version", version},
        {"deviceModel", deviceModel},
        {"operatingSystem", operatingSystem},
        {"graphicsDeviceName", graphicsDeviceName},
        {"idenfity", identify},
        {"time", std::to_string(time)},
        {"fps", FloatText(fps)},
        {"memory", std::to_string(memory)},
        {"mono", std::to_string(managedMemory)},
        {"channel", channel},
    };
}

engine::Routine PerformanceMonitor::ReportRoutine() {
    // The address is looked at once, in the first step (the start): none means silence.
    if (url.empty()) co_return;
    for (;;) {
        co_yield Yield::YieldHelper::GetWaitForSeconds(kReportInterval);
        // Part minutes count as whole: 61 s reports 2.
        time = static_cast<int>(std::ceil(engine::Time::realtimeSinceStartup() / 60.0f));
        Performance::IMemoryReport& mem = Performance::CurrentMemoryReport();
        memory = mem.AllocatedBytes();
        managedMemory = mem.ManagedHeapBytes();
        co_yield Upload();
    }
}

engine::Routine PerformanceMonitor::Upload() {
    if (url.empty()) co_return;
    std::unique_ptr<engine::WebRequest> req = engine::WebRequest::Post(
        url, UrlEncoding::SerializeSimpleForm(ReportFields()), std::string(UrlEncoding::kFormContentType));
    // The transfer's own limit backs up the frame check below on wall time.
    req->SetTimeout(static_cast<int>(kUploadTimeout) + 1);
    req->SendWebRequest();
    const float deadline = engine::Time::unscaledTime() + kUploadTimeout;
    while (!req->isDone() && engine::Time::unscaledTime() < deadline) co_yield nullptr;
    if (!req->isDone()) req->Abort();
    // The answer and any failure are ignored.
    req->Dispose();
    ++reportsSent_;
}

}  // namespace BX
