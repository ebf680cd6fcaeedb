#pragma once
// A test world for code that loads textures through the resource manager: an engine on
// the driven clock, and a loader that makes a fresh texture from stored pixels at every
// load (as a bundle decodes one), counting loads. Like the engine, it keeps what it
// loaded until the resource manager unloads (destroys) it, so a test sees when that
// happened.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/resources/ResourceManager.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Engine.h"
#include "platform/render/RenderTexture.h"
#include "tests/support/StubResourceLoader.h"

namespace presentationtest {

using Rgba = std::array<uint8_t, 4>;

class TextureLoader final : public bxtest::StubResourceLoader {
public:
    struct Stored {
        int width, height;
        std::vector<uint8_t> rgba;  // top row first
    };
    std::map<std::string, Stored, std::less<>> stored;  // by asset key
    std::map<std::string, int, std::less<>> loads;
    std::map<std::string, std::shared_ptr<engine::Texture2D>, std::less<>> made;

    std::shared_ptr<engine::Asset> Load(std::string_view key, BX::Resource::AssetTypeTest type) override {
        ++loads[std::string(key)];
        auto it = stored.find(key);
        if (it == stored.end()) return nullptr;
        auto t = std::make_shared<engine::Texture2D>(std::string(key), it->second.width, it->second.height,
                                                     engine::TextureFormat::RGBA32, false);
        t->SetPixels32(it->second.width, it->second.height, it->second.rgba);
        t->Apply(false, false);
        made[std::string(key)] = t;
        return type(t.get()) ? t : nullptr;
    }
    bool Exists(std::string_view key) const override { return stored.count(key) != 0; }
};

class TextureWorld : public ::testing::Test {
protected:
    void SetUp() override { BX::ResourceManager::Instance()->SetLoader(&loader_); }

    static std::string Key(std::string_view path) { return BX::ResourceManager::Instance()->GetFullPath(path); }

    // A texture whose texel (x, y) from the bottom left is (x, y, tag, 255) (wrapping at 256).
    void AddTexture(const std::string& path, int w, int h, uint8_t tag) {
        std::vector<uint8_t> px(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &px[(size_t(h - 1 - y) * w + x) * 4];
                p[0] = uint8_t(x);
                p[1] = uint8_t(y);
                p[2] = tag;
                p[3] = 255;
            }
        loader_.stored[Key(path)] = {w, h, std::move(px)};
    }
    void RemoveTexture(const std::string& path) { loader_.stored.erase(Key(path)); }
    int Loads(const std::string& path) {
        auto it = loader_.loads.find(Key(path));
        return it == loader_.loads.end() ? 0 : it->second;
    }
    // The last texture made for the path is still alive and not destroyed.
    bool Loaded(const std::string& path) {
        auto it = loader_.made.find(Key(path));
        if (it == loader_.made.end()) return false;
        return engine::IsLive(it->second.get());
    }
    void Frames(int n) { engine_.RunFrames(n); }

    static Rgba At(engine::render::RenderTexture& rt, int x, int y) {
        const uint8_t* p = &rt.pixels()[(size_t(rt.height() - 1 - y) * rt.width() + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    engine::Engine engine_;
    TextureLoader loader_;
};

}  // namespace presentationtest
