#pragma once
// A test world for pools and templates: an engine on the driven clock, a resource
// manager over an in-memory loader of template assets, the "Hide" layer, and a frame
// tick that runs the performance manager, the budgeted scheduler and the timers the
// way the boot component does.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "content/pools/PoolManager.h"
#include "content/resources/IBXResourceLoader.h"
#include "content/resources/ResourceManager.h"
#include "foundation/performance/PerformanceManager.h"
#include "foundation/scheduling/BXCoroutineMgr.h"
#include "foundation/timers/TimerManager.h"
#include "platform/engine/AssetBundle.h"
#include "tests/support/StubResourceLoader.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Layers.h"

namespace bxtest {

constexpr int kHideLayer = 8;

// Template assets by asset key; counts loads.
class MemoryLoader final : public bxtest::StubResourceLoader {
public:
    std::map<std::string, std::shared_ptr<engine::Asset>, std::less<>> assets;
    int loads = 0;

    std::shared_ptr<engine::Asset> Load(std::string_view path, BX::Resource::AssetTypeTest type) override {
        ++loads;
        auto it = assets.find(path);
        return it != assets.end() && type(it->second.get()) ? it->second : nullptr;
    }
    bool Exists(std::string_view path) const override { return assets.count(std::string(path)) != 0; }
};

// The boot component's tick: performance manager, scheduler, timers.
class Ticker final : public engine::Component {
public:
    void Update() override {
        BX::PerformanceManager::Instance()->BXUpdate();
        BX::Yield::BXCoroutineMgr::Instance()->OnUpdate();
        BX::TimerManager::Instance()->BXUpdate();
    }
};

inline const char* kChairJson = R"({"name": "Chair", "layer": 3, "position": [1, 2, 3], "euler": [0, 90, 0],
    "scale": [2, 2, 2], "children": [{"name": "Leg", "layer": 7}]})";

class PoolWorld : public ::testing::Test {
protected:
    void SetUp() override {
        engine::LayerMask::ResetLayerNames();
        engine::LayerMask::SetLayerName(kHideLayer, "Hide");
        engine::SceneObject::Create("Ticker")->AddComponent<Ticker>();
        BX::ResourceManager::Instance()->SetLoader(&loader_);
        AddTemplate("Furniture/Chair.template", kChairJson);
    }
    void TearDown() override {
        BX::PoolManager::DestroyInstance();
        BX::Yield::BXCoroutineMgr::DestroyInstance();
        BX::TimerManager::DestroyInstance();
        BX::PerformanceManager::DestroyInstance();
        engine::LayerMask::ResetLayerNames();
    }

    std::shared_ptr<engine::DataAsset> AddTemplate(const std::string& path, const std::string& json) {
        auto asset = std::make_shared<engine::DataAsset>(path, engine::AssetType::Template, json);
        loader_.assets[BX::ResourceManager::Instance()->GetFullPath(path)] = asset;
        return asset;
    }
    BX::PoolManager& pm() { return *BX::PoolManager::Instance(); }
    void Frames(int n, float dt = 1.0f / 30.0f) { engine_.RunFrames(n, dt); }
    // Real time passing between frames (the driven clock).
    void Wait(double seconds) { engine_.manualClock()->Advance(seconds); }

    engine::Engine engine_;
    MemoryLoader loader_;
};

}  // namespace bxtest
