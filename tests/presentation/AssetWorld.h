#pragma once
// A test world whose resource manager loads whatever the test registers by asset path:
// a fresh asset from a maker at every load (as a bundle decodes one), counting loads.
// The engine runs on the driven clock.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/resources/ResourceManager.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Engine.h"
#include "tests/support/StubResourceLoader.h"

namespace presentationtest {

class AssetLoader final : public bxtest::StubResourceLoader {
public:
    using Maker = std::function<std::shared_ptr<engine::Asset>()>;
    std::map<std::string, Maker, std::less<>> makers;  // by asset key
    std::map<std::string, int, std::less<>> loads;

    std::shared_ptr<engine::Asset> Load(std::string_view key, BX::Resource::AssetTypeTest type) override {
        ++loads[std::string(key)];
        auto it = makers.find(key);
        if (it == makers.end()) return nullptr;
        auto asset = it->second();
        return asset && type(asset.get()) ? asset : nullptr;
    }
    bool Exists(std::string_view key) const override { return makers.count(key) != 0; }
};

class AssetWorld : public ::testing::Test {
protected:
    void SetUp() override { BX::ResourceManager::Instance()->SetLoader(&loader_); }

    static std::string Key(std::string_view path) { return BX::ResourceManager::Instance()->GetFullPath(path); }
    void Add(const std::string& path, AssetLoader::Maker maker) { loader_.makers[Key(path)] = std::move(maker); }
    void Remove(const std::string& path) { loader_.makers.erase(Key(path)); }
    void AddBytes(const std::string& path, std::vector<uint8_t> bytes) {
        Add(path, [path, bytes] { return std::make_shared<engine::TextAsset>(path, bytes); });
    }
    // A solid w x h texture of the colour, readable and uploaded.
    void AddTexture(const std::string& path, int w, int h, std::array<uint8_t, 4> rgba) {
        Add(path, [path, w, h, rgba] {
            auto t = std::make_shared<engine::Texture2D>(
                path.substr(path.rfind('/') + 1, path.rfind('.') - path.rfind('/') - 1), w, h,
                engine::TextureFormat::RGBA32, false);
            std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
            for (size_t i = 0; i < px.size(); i += 4) std::copy(rgba.begin(), rgba.end(), px.begin() + long(i));
            t->SetPixels32(w, h, std::move(px));
            t->Apply(false, false);
            return t;
        });
    }
    int Loads(const std::string& path) {
        auto it = loader_.loads.find(Key(path));
        return it == loader_.loads.end() ? 0 : it->second;
    }

    engine::Engine engine_;
    AssetLoader loader_;
};

}  // namespace presentationtest
