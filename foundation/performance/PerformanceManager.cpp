#include "foundation/performance/PerformanceManager.h"

#include <algorithm>

#include "foundation/debug/Debug.h"
#include "foundation/device/DeviceDetector.h"
#include "foundation/singleton/SingletonHostObject.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"

namespace BX {

namespace {

// Brings the application's pause and quit to the manager: a plain object hears neither.
class PerformanceLifecycleRelay final : public engine::Component {
public:
    void OnApplicationPause(bool paused) override {
        if (PerformanceManager::HasInstance()) PerformanceManager::Instance()->OnApplicationPause(paused);
    }
    void OnApplicationQuit() override {
        if (PerformanceManager::HasInstance()) PerformanceManager::Instance()->OnApplicationQuit();
    }
};

template <class T>
std::shared_ptr<const T> LoadSettings(const char* name) {
    if (std::shared_ptr<T> loaded = engine::Resources::Load<T>(name)) return loaded;
    Debug::LogErrorFormat("[PerformanceManager] Settings resource \"{0}\" not found; using the defaults.", name);
    return std::make_shared<T>();
}

}  // namespace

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
        lowMemoryListener_ = eng->AddLowMemoryListener([this] { OnDeviceLowMemory(); });
        engine::SceneObject* host = SingletonHostObject::sharedSceneObject();
        if (!host->GetComponent<PerformanceLifecycleRelay>()) host->AddComponent<PerformanceLifecycleRelay>();
    }
}

void PerformanceManager::UnInit() {
    if (m_IsInPowerSaveMode) ExitPowerSaveMode();
    if (subscribedEngine_ && engine::Engine::TryCurrent() == subscribedEngine_) {
        subscribedEngine_->RemoveLowMemoryListener(lowMemoryListener_);
    }
    subscribedEngine_ = nullptr;
}

float PerformanceManager::RealTime() { return engine::Time::realtimeSinceStartup(); }

void PerformanceManager::BXUpdate() {
    const float now = RealTime();
    m_CurrentFrameStartTime = now;
    const bool touched = platform_->IsPointerHeld();
    if (touched) m_LastInputTime = now;
    if (!m_EnablePowerSave) return;
    if (touched) {
        if (m_IsInPowerSaveMode) ExitPowerSaveMode();
    } else if (!m_IsInPowerSaveMode && now - m_LastInputTime > m_PowerSaveData->TriggerTime()) {
        EnterPowerSaveMode();
    }
}

bool PerformanceManager::IsBusy(float timeout) const { return RealTime() - m_CurrentFrameStartTime > timeout; }

DeviceQuality PerformanceManager::DeviceRealQuality() {
    return Performance::DeviceDetector::EvaluateOnce(m_DeviceQuality);
}

void PerformanceManager::SetEnablePowerSaveMode(bool enable) {
    if (enable == m_EnablePowerSave) return;
    m_EnablePowerSave = enable;
    if (enable) {
        EnterPowerSaveMode();
    } else {
        ExitPowerSaveMode();
    }
}

void PerformanceManager::EnterPowerSaveMode() {
    engine::ApplicationSettings* app = nullptr;
    if (engine::Engine* eng = engine::Engine::TryCurrent()) app = &eng->application();
    if (app) m_PreviousFrameRate = app->targetFrameRate;
    m_PreviousScreenBrightness = platform_->GetSystemBrightness();
    if (app) app->targetFrameRate = m_PowerSaveData->FrameRate();
    platform_->SetScreenBrightness(m_PowerSaveData->ScreenBrightness());
    m_IsInPowerSaveMode = true;
}

void PerformanceManager::ExitPowerSaveMode() {
    m_LastInputTime = RealTime();
    if (engine::Engine* eng = engine::Engine::TryCurrent()) eng->application().targetFrameRate = m_PreviousFrameRate;
    platform_->SetScreenBrightness(m_PreviousScreenBrightness);
    m_IsInPowerSaveMode = false;
}

void PerformanceManager::OnApplicationPause(bool paused) {
    if (paused && m_IsInPowerSaveMode) ExitPowerSaveMode();
}

void PerformanceManager::OnApplicationQuit() {
    if (m_IsInPowerSaveMode) ExitPowerSaveMode();
}

void PerformanceManager::AddOnLowMemory(Action<> callback) {
    if (callback) onLowMemory.push_back(std::move(callback));
}

void PerformanceManager::RemoveOnLowMemory(const Action<>& callback) {
    auto it = std::find(onLowMemory.begin(), onLowMemory.end(), callback);
    if (it != onLowMemory.end()) onLowMemory.erase(it);
}

void PerformanceManager::OnDeviceLowMemory() {
    if (onLowMemory.empty()) return;
    // A copy: a callback may subscribe or unsubscribe while the signal is relayed.
    const std::vector<Action<>> callbacks = onLowMemory;
    for (const Action<>& cb : callbacks) cb();
}

void PerformanceManager::SetPlatform(std::shared_ptr<Performance::IPowerSavePlatform> platform) {
    if (!platform) {
        Debug::LogError("[PerformanceManager] SetPlatform with a null platform; the default is kept.");
        return;
    }
    platform_ = std::move(platform);
}

}  // namespace BX
