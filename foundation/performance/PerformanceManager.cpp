/*
 * Measures frame rate, hitches, processor load and memory, lowers frame rate and brightness when
 * nobody touches the screen, and passes on low-memory signals. Init loads the settings and hooks
 * into the engine; after that BXUpdate drives the work once per call: it counts the frame, checks
 * for a touch, enters or leaves power saving, and takes a slow sample when one is due. The
 * counters build up until getStatisticResult turns them into a report and clears them. Power
 * saving remembers the previous frame rate and brightness on entry and puts them back on exit.
 */
#include "foundation/performance/PerformanceManager.h"

#include <algorithm>
#include <optional>

#include "foundation/debug/Debug.h"
#include "foundation/device/DeviceDetector.h"
#include "foundation/performance/MemoryReport.h"
#include "foundation/singleton/SingletonHostObject.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"

namespace BX {

namespace {

// Brings the application's pause and quit to the manager: a plain object hears neither.
class PerformanceLifecycleRelay final : public engine::Component {
public:
    // The relay stays on the shared host object after UnInit and may outlive the manager, hence
    // the instance check in both handlers.
    void OnApplicationPause(bool paused) override {
        if (PerformanceManager::HasInstance()) PerformanceManager::Instance()->OnApplicationPause(paused);
    }
    void OnApplicationQuit() override {
        if (PerformanceManager::HasInstance()) PerformanceManager::Instance()->OnApplicationQuit();
    }
};

// The result is never null: a missing resource costs an error line and yields a default record, so
// readers of the settings need no null check.
template <class T>
std::shared_ptr<const T> LoadSettings(const char* name) {
    if (std::shared_ptr<T> loaded = engine::Resources::Load<T>(name)) return loaded;
    Debug::LogErrorFormat("[PerformanceManager] Settings resource \"{0}\" not found; using the defaults.", name);
    return std::make_shared<T>();
}

}  // namespace

// Default settings and a platform are set here so that the members can be used before Init has
// run.
PerformanceManager::PerformanceManager()
    : m_ResourceData(std::make_shared<Performance::BXResourceData>()),
      m_PowerSaveData(std::make_shared<Performance::BXPowerSaveData>()),
      platform_(Performance::MakeDefaultPowerSavePlatform()) {}

PerformanceManager::~PerformanceManager() = default;

void PerformanceManager::Init() {
    m_PowerSaveData = LoadSettings<Performance::BXPowerSaveData>(s_PowerSaveData);
    m_ResourceData = LoadSettings<Performance::BXResourceData>(s_ResourceData);
    m_EnablePowerSave = m_PowerSaveData->Enable();
    if (engine::Engine* eng = engine::Engine::TryCurrent()) {
        subscribedEngine_ = eng;
        // The run id is kept with the pointer so that UnInit can tell this run of the engine from
        // a later one at the same address.
        subscribedRun_ = eng->runId();
        lowMemoryListener_ = eng->AddLowMemoryListener([this] { OnDeviceLowMemory(); });
        engine::SceneObject* host = SingletonHostObject::sharedSceneObject();
        // A relay from an earlier Init may still be attached; a second one would deliver each
        // pause and quit twice.
        if (!host->GetComponent<PerformanceLifecycleRelay>()) host->AddComponent<PerformanceLifecycleRelay>();
    }
}

void PerformanceManager::UnInit() {
    // Done first, so that the lowered frame rate and brightness do not outlast the manager.
    if (m_IsInPowerSaveMode) ExitPowerSaveMode();
    if (subscribedEngine_ && engine::Engine::TryCurrent() == subscribedEngine_ &&
        subscribedEngine_->runId() == subscribedRun_) {
        subscribedEngine_->RemoveLowMemoryListener(lowMemoryListener_);
    }
    subscribedEngine_ = nullptr;
}

float PerformanceManager::RealTime() { return engine::Time::realtimeSinceStartup(); }

void PerformanceManager::BXUpdate() {
    const float now = RealTime();
    // Must come before the stamp is moved, because the frame's duration is now minus the old
    // stamp.
    CountFrame(now);
    m_CurrentFrameStartTime = now;
    const bool touched = platform_->IsPointerHeld();
    if (touched) m_LastInputTime = now;
    if (m_EnablePowerSave) {
        if (touched) {
            // Idle time is counted from the last touch: with a trigger of 120 seconds and a touch
            // at 30, power saving begins at the first update after 150.
            if (m_IsInPowerSaveMode) ExitPowerSaveMode();
        } else if (!m_IsInPowerSaveMode && now - m_LastInputTime > m_PowerSaveData->TriggerTime()) {
            EnterPowerSaveMode();
        }
    }
    SampleIfDue();
}

void PerformanceManager::CountFrame(float now) {
    // The frame that just ended; the very first one is measured from the start (stamp 0).
    const float d = now - m_CurrentFrameStartTime;
    fps = 1.0f / d;
    if (fps >= 18.0f) ++fpsGt18Count;
    if (fps >= 25.0f) ++fpsGt25Count;
    ++fpsSampleCount;

    // The three durations before this one, oldest first; all must be known.
    const float a = lastDt[(lastDtIndex + 1) % 3];
    const float b = lastDt[(lastDtIndex + 2) % 3];
    const float c = lastDt[lastDtIndex];
    if (a > 0 && b > 0 && c > 0) {
        const float mean = (a + b + c) / 3.0f;
        // A hitch must be over twice the recent mean and also long in itself. With a mean of 0.03
        // the limit is 0.06: a frame of 0.07 counts as nothing, 0.1 as junk, and 0.13 as both junk
        // and big junk.
        if (d > 2.0f * mean) {
            if (d > 0.125f) {
                ++junkCount;
                ++bigJunkCount;
                shutterTime += d;
            } else if (d > 0.084f) {
                ++junkCount;
                shutterTime += d;
            }
        }
    }
    lastDtIndex = (lastDtIndex + 1) % 3;
    lastDt[lastDtIndex] = d;
}

void PerformanceManager::SampleIfDue() {
    // The first call only sets the starting stamps, so time before the first update is not part of
    // the first interval.
    if (firstTime) {
        firstTime = false;
        lastUpdate = RealTime();
        sampleStartTime = lastUpdate;
        frames = 0;
        return;
    }
    ++frames;
    // Both limits must be exceeded, so the memory report is read once per interval and not on
    // every frame.
    if (!(RealTime() - lastUpdate > updateInterval && frames > requiredFrames)) return;
    lastUpdate = RealTime();
    frames = 0;
    const int64_t reserved = Performance::CurrentMemoryReport().ReservedBytes();
    memSum += static_cast<float>(reserved) / 1048576.0f;
    // The peak stays in bytes until the report converts it, while memSum is already in units of
    // 1048576 bytes. It is the highest of the samples, so a spike between two of them goes unseen.
    if (reserved > peakMem) peakMem = reserved;
    cpuSum += CpuUsage;
    if (CpuUsage <= 60.0f) ++cpuLt60Count;
    if (CpuUsage <= 80.0f) ++cpuLt80Count;
    ++slowSampleCount;
}

// Reading the result starts a new interval, so two callers would each get only part of the data.
// Shares are fractions of their own count: 45 of 60 frames at 18 or more give fps18p 0.75, while
// the processor shares divide by the number of slow samples.
StatisticResult PerformanceManager::getStatisticResult() {
    const float t = RealTime() - sampleStartTime;
    statisticResult.clearValue();
    statisticResult.slowSampleCount = slowSampleCount;
    statisticResult.fpsSampleCount = fpsSampleCount;
    const float frameCount = static_cast<float>(fpsSampleCount);
    const float sampleCount = static_cast<float>(slowSampleCount);
    statisticResult.intervalTime = t;
    statisticResult.shutterTime = shutterTime;
    statisticResult.avgFPS = frameCount / t;
    statisticResult.fps18p = static_cast<float>(fpsGt18Count) / frameCount;
    statisticResult.fps25p = static_cast<float>(fpsGt25Count) / frameCount;
    statisticResult.junk = junkCount;
    statisticResult.bigJunk = bigJunkCount;
    statisticResult.shutter = shutterTime / t;
    statisticResult.avgCPU = cpuSum / sampleCount;
    statisticResult.cpu60p = static_cast<float>(cpuLt60Count) / sampleCount;
    statisticResult.cpu80p = static_cast<float>(cpuLt80Count) / sampleCount;
    statisticResult.avgMem = memSum / sampleCount;
    statisticResult.peakMem = static_cast<float>(peakMem) / 1048576.0f;

    // The last three durations and the frame stamp are kept, so hitch detection carries on across
    // reports.
    slowSampleCount = 0;
    fpsSampleCount = 0;
    fpsGt18Count = 0;
    fpsGt25Count = 0;
    junkCount = 0;
    bigJunkCount = 0;
    shutterTime = 0;
    cpuSum = 0;
    cpuLt60Count = 0;
    cpuLt80Count = 0;
    memSum = 0;
    peakMem = 0;
    sampleStartTime = RealTime();
    return statisticResult;
}

// The stamp is set in BXUpdate, so this tells how long the current frame has already been running;
// work spread over frames can stop once its share is used up.
bool PerformanceManager::IsBusy(float timeout) const { return RealTime() - m_CurrentFrameStartTime > timeout; }

DeviceQuality PerformanceManager::DeviceRealQuality() {
    return Performance::DeviceDetector::EvaluateOnce(m_DeviceQuality);
}

void PerformanceManager::SetEnablePowerSaveMode(bool enable) {
    if (enable == m_EnablePowerSave) return;
    m_EnablePowerSave = enable;
    if (enable) {
        // Switching on by call enters at once, without waiting for the trigger time; the next
        // update that sees a touch leaves again.
        EnterPowerSaveMode();
    } else {
        ExitPowerSaveMode();
    }
}

void PerformanceManager::EnterPowerSaveMode() {
    engine::ApplicationSettings* app = nullptr;
    if (engine::Engine* eng = engine::Engine::TryCurrent()) app = &eng->application();
    // The old values must be saved before the lowered ones are set. Entering a second time would
    // save the lowered values as the ones to restore, which is why BXUpdate checks the flag first.
    if (app) m_PreviousFrameRate = app->targetFrameRate;
    // An unreadable brightness is not remembered as 0, which would leave the screen dark
    // when the state ends: the last brightness known (full before any) is restored then.
    if (std::optional<float> brightness = platform_->GetSystemBrightness()) {
        m_PreviousScreenBrightness = *brightness;
    } else {
        Debug::LogErrorFormat(
            "[PerformanceManager] The system brightness cannot be read; {0} is restored when power saving ends.",
            m_PreviousScreenBrightness);
    }
    if (app) app->targetFrameRate = m_PowerSaveData->FrameRate();
    platform_->SetScreenBrightness(m_PowerSaveData->ScreenBrightness());
    m_IsInPowerSaveMode = true;
}

void PerformanceManager::ExitPowerSaveMode() {
    // Restarts the idle time. After an exit without a touch, such as on pause, the next update
    // would otherwise find the trigger time still exceeded and enter again.
    m_LastInputTime = RealTime();
    if (engine::Engine* eng = engine::Engine::TryCurrent()) eng->application().targetFrameRate = m_PreviousFrameRate;
    platform_->SetScreenBrightness(m_PreviousScreenBrightness);
    m_IsInPowerSaveMode = false;
}

void PerformanceManager::OnApplicationPause(bool paused) {
    // Resuming does not re-enter the mode; a full idle period has to pass first.
    if (paused && m_IsInPowerSaveMode) ExitPowerSaveMode();
}

void PerformanceManager::OnApplicationQuit() {
    if (m_IsInPowerSaveMode) ExitPowerSaveMode();
}

void PerformanceManager::AddOnLowMemory(Action<> callback) {
    // Empty callbacks are dropped here, so the relay can call every stored one unchecked.
    if (callback) onLowMemory.push_back(std::move(callback));
}

void PerformanceManager::RemoveOnLowMemory(const Action<>& callback) {
    // Removes the first match only; a callback added twice needs two removals.
    auto it = std::find(onLowMemory.begin(), onLowMemory.end(), callback);
    if (it != onLowMemory.end()) onLowMemory.erase(it);
}

void PerformanceManager::OnDeviceLowMemory() {
    if (onLowMemory.empty()) return;
    // A copy: a callback may subscribe or unsubscribe while the signal is relayed.
    const std::vector<Action<>> callbacks = onLowMemory;
    // A callback removed during this round is still called in it, and one added waits for the next
    // signal.
    for (const Action<>& cb : callbacks) cb();
}

void PerformanceManager::SetPlatform(std::shared_ptr<Performance::IPowerSavePlatform> platform) {
    // platform_ is used without a null check on every update, so null must never be stored.
    if (!platform) {
        Debug::LogError("[PerformanceManager] SetPlatform with a null platform; the default is kept.");
        return;
    }
    platform_ = std::move(platform);
}

}  // namespace BX
