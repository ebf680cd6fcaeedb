#pragma once
// A test world for the audio manager: an engine on the driven clock and the resource
// manager over one in-memory bundle of WAV clips, decoded by the audio stand-in as the
// game's bundles are.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/resources/ResourceManager.h"
#include "platform/audio/AudioLog.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Engine.h"
#include "presentation/audio/EngineAudioManager.h"
#include "tests/support/StubResourceLoader.h"
#include "tests/support/WavBytes.h"

namespace audiotest {

// The clips of the tests, by asset path, with their lengths in seconds.
inline const std::vector<std::pair<std::string, double>> kClips = {
    {"Sound/Music/bgm.wav", 4},     {"Sound/Music/other.wav", 3}, {"Sound/Effect/click.wav", 0.5},
    {"Sound/Effect/coin.wav", 2},   {"Sound/Effect/long.wav", 10}, {"Sound/Speak/hello.wav", 1},
};

class ClipLoader final : public bxtest::StubResourceLoader {
public:
    ClipLoader() {
        std::vector<engine::AssetBundle::Entry> entries;
        for (const auto& [path, seconds] : kClips)
            entries.push_back({"Assets/BXResources/" + path, engine::AssetType::AudioClip, bxtest::WavOfSeconds(seconds)});
        bundle_ = engine::AssetBundle::LoadFromMemory(engine::AssetBundle::Encode(std::move(entries)), "sound.bundle");
    }
    ~ClipLoader() override { bundle_->Unload(true); }

    // Every asset key asked for, in order.
    std::vector<std::string> loads;

    std::shared_ptr<engine::Asset> Load(std::string_view path, BX::Resource::AssetTypeTest type) override {
        loads.emplace_back(path);
        for (const auto& a : bundle_->LoadAssetWithSubAssets(path))
            if (type(a.get())) return a;
        return nullptr;
    }
    bool Exists(std::string_view path) const override { return bundle_->Contains(path); }

private:
    std::shared_ptr<engine::AssetBundle> bundle_;
};

// Frames of 1/64 s unless a test says otherwise.
constexpr float kDt = 1.0f / 64;

class AudioWorld : public ::testing::Test {
protected:
    ClipLoader loader;  // outlives the engine, whose resource manager points at it
    engine::Engine eng;
    BX::EngineAudioManager* am = nullptr;

    void SetUp() override {
        audio::AudioLog::Clear();
        eng.Step(kDt);
        BX::ResourceManager::Instance()->SetLoader(&loader);
        am = dynamic_cast<BX::EngineAudioManager*>(BX::AudioManager::Instance());
        ASSERT_NE(am, nullptr);
    }

    void Run(float seconds, float dt = kDt) { eng.RunFrames(static_cast<int>(std::lround(seconds / dt)), dt); }
    static bool Playing(const audio::AudioSource* s) { return s && s->isPlaying(); }
    static std::string ClipOf(const audio::AudioSource* s) {
        auto c = s ? s->clip() : nullptr;
        return c ? c->name() : std::string();
    }
    // Starts (played with their clip) recorded since the test began, by clip name.
    static int Starts(const std::string& clip) {
        int n = 0;
        for (const auto& e : audio::AudioLog::Events())
            if ((e.kind == audio::AudioEventKind::Play || e.kind == audio::AudioEventKind::PlayDelayed) && e.clip == clip)
                ++n;
        return n;
    }
};

}  // namespace audiotest
