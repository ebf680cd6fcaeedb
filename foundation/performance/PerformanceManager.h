#pragma once
// BX::PerformanceManager: driven first in every frame tick of the boot component. It
// stamps the start of the frame on the real-time clock (IsBusy measures the step-routine
// budget from it), enters a power-save state (lower frame rate, dimmed screen) after a
// time without touches and leaves it at the next touch, holds the two device-tuning
// settings records, caches the device quality tier and relays the engine's low-memory
// signal. Main thread only.
//
// Leaving the power-save state also happens when the application is paused or quits, so
// the system brightness is never left dimmed behind the game. A touch is the engine's
// primary pointer button held down (on a touch screen: the first touch on the screen).
// A brightness that cannot be read when the state begins is not taken as 0: the last
// one read (full brightness before any) is restored when it ends.
//
// Frame statistics for the scripts: every frame update counts the frame's rate and the
// frames that stall the game (jank: more than twice the mean of the three frames before
// and over 0.084 s, big over 0.125 s); more than 0.25 s and at least 11 frames after
// the previous sample it samples reserved memory and CpuUsage. getStatisticResult()
// hands out the interval's figures and starts a new interval.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/device/DeviceQuality.h"
#include "foundation/events/Action.h"
#include "foundation/performance/BXPowerSaveData.h"
#include "foundation/performance/BXResourceData.h"
#include "foundation/performance/PowerSavePlatform.h"
#include "foundation/performance/StatisticResult.h"
#include "foundation/singleton/Singleton.h"

namespace engine {
class Engine;
}

namespace BX {

class PerformanceManager : public Singleton<PerformanceManager> {
public:
    static constexpr const char* s_PowerSaveData = "BXPowerSaveData";
    static constexpr const char* s_ResourceData = "BXResourceData";

    ~PerformanceManager() override;

    // Loads both settings records (defaults, logged, for a missing one), takes the power
    // saving switch from them and subscribes to the engine's low-memory signal.
    void Init() override;
    // Leaves the power-save state when it is in force and drops the low-memory subscription.
    void UnInit() override;

    void Start() {}
    void OnDisable() {}

    // The frame update: frame statistics, frame stamp, touch, power saving, then the
    // memory and CPU sample when one is due.
    void BXUpdate();

    // The interval's figures since the previous snapshot (or the first frame update);
    // starts a new interval. The jank ring and the sample pacing carry over.
    StatisticResult getStatisticResult();
    // The CPU load value every sample takes; the scripts set it (no native source).
    float CpuUsage = 0;
    // Rate of the last frame: 1 / its duration.
    float Fps() const { return fps; }

    static constexpr int requiredFrames = 10;
    static constexpr float updateInterval = 0.25f;
    // True when more than timeout seconds of real time passed since the frame stamp.
    bool IsBusy(float timeout) const;

    DeviceQuality DeviceRealQuality();
    const Performance::BXResourceData& ResourceData() const { return *m_ResourceData; }
    const Performance::BXPowerSaveData& PowerSaveData() const { return *m_PowerSaveData; }
    float LastInputTime() const { return m_LastInputTime; }
    float CurrentFrameStartTime() const { return m_CurrentFrameStartTime; }
    bool IsInPowerSaveMode() const { return m_IsInPowerSaveMode; }

    bool EnablePowerSaveMode() const { return m_EnablePowerSave; }
    // A change enters (true) or leaves (false) the power-save state at once.
    void SetEnablePowerSaveMode(bool enable);

    // The OnLowMemory event: callbacks run in the order they were added.
    void AddOnLowMemory(Action<> callback);
    void RemoveOnLowMemory(const Action<>& callback);

    // Application pause and quit: both leave the power-save state when it is in force.
    void OnApplicationPause(bool paused);
    void OnApplicationQuit();

    // Swaps the platform calls power saving uses (tests; the platform layer).
    void SetPlatform(std::shared_ptr<Performance::IPowerSavePlatform> platform);

private:
    friend class Singleton<PerformanceManager>;
    PerformanceManager();

    void OnDeviceLowMemory();
    void CountFrame(float now);
    void SampleIfDue();
    void EnterPowerSaveMode();
    void ExitPowerSaveMode();
    static float RealTime();

    std::vector<Action<>> onLowMemory;
    DeviceQuality m_DeviceQuality = DeviceQuality::UnKnown;
    std::shared_ptr<const Performance::BXResourceData> m_ResourceData;
    float m_CurrentFrameStartTime = 0;
    float m_LastInputTime = 0;
    bool m_EnablePowerSave = false;
    std::shared_ptr<const Performance::BXPowerSaveData> m_PowerSaveData;
    int m_PreviousFrameRate = 30;
    float m_PreviousScreenBrightness = 1.0f;
    bool m_IsInPowerSaveMode = false;

    // Frame statistics.
    float fps = 0;
    int frames = 0;
    bool firstTime = true;
    float lastUpdate = 0;
    int64_t slowSampleCount = 0;
    int64_t fpsSampleCount = 0;
    float sampleStartTime = 0;
    int64_t fpsGt18Count = 0;
    int64_t fpsGt25Count = 0;
    std::array<float, 3> lastDt{};
    int lastDtIndex = 0;
    int64_t junkCount = 0;
    int64_t bigJunkCount = 0;
    float shutterTime = 0;
    float cpuSum = 0;
    int64_t cpuLt60Count = 0;
    int64_t cpuLt80Count = 0;
    float memSum = 0;
    int64_t peakMem = 0;
    StatisticResult statisticResult;

    std::shared_ptr<Performance::IPowerSavePlatform> platform_;
    engine::Engine* subscribedEngine_ = nullptr;
    uint64_t subscribedRun_ = 0;  // that engine's run: a later engine may reuse its address
    int lowMemoryListener_ = 0;
};

}  // namespace BX
