#pragma once
// A scene for the screenshot tests: "Cameras/MapCamera" fills the picture with opaque
// green and draws nothing else; "Cameras/UICamera" keeps the colours and draws one red
// 100 x 60 rectangle on the UI layer, centred 30 px right of and 20 px below the middle
// of its target (one world unit per pixel). Device folders live in a fresh temp folder:
// the persistent data path is <tmp>/sd/Android/data/com.bx.shop/files, so the shared
// storage root is "<tmp>/sd/", and the temporary cache is <tmp>/cache.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/render/CameraRenderState.h"
#include "platform/render/Screen.h"
#include "presentation/screenshots/ScreenshotManager.h"
#include "tests/platform/render/RenderTestSupport.h"
#include "tests/support/TempDir.h"

namespace screenshottest {

using rendertest::Rgba;

constexpr Rgba kGreen{0, 128, 0, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kClear{0, 0, 0, 0};
constexpr int kUILayer = 5;

// What one share callback got, copied during the call.
struct ShareResult {
    std::string path;
    bool hasTexture = false;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // RGBA, top row first
};

class ScreenshotWorld : public ::testing::Test {
protected:
    void SetUp() override {
        auto& app = engine_.application();
        app.persistentDataPath = dir_.path("sd/Android/data/com.bx.shop/files");
        app.temporaryCachePath = dir_.path("cache");
        std::filesystem::create_directories(app.persistentDataPath);
        std::filesystem::create_directories(app.temporaryCachePath);
        engine::render::Screen::SetResolution(720, 1280);
        engine::SceneObject* cameras = engine::SceneObject::Create("Cameras");
        map_ = engine::SceneObject::Create("MapCamera", cameras)->template AddComponent<engine::Camera>();
        map_->cullingMask = ~(1u << kUILayer);
        map_->transform().SetLocalPosition({0, 0, -10});
        auto& mapState = engine::render::CameraRenderState::Of(*map_);
        mapState.clearFlags = engine::render::CameraClearFlags::SolidColor;
        mapState.backgroundColor = engine::Color(0, 128 / 255.0f, 0, 1);
        ui_ = engine::SceneObject::Create("UICamera", cameras)->template AddComponent<engine::Camera>();
        ui_->cullingMask = 1u << kUILayer;
        ui_->depth = 1;
        ui_->transform().SetLocalPosition({0, 0, -10});
        engine::render::CameraRenderState::Of(*ui_).clearFlags = engine::render::CameraClearFlags::Depth;
        auto texture = rendertest::Solid(100, 60, kRed, "ui");
        auto* rect = engine::SceneObject::Create("Panel")->AddComponent<engine::SpriteRenderer>();
        rect->sprite = std::make_shared<engine::Sprite>("ui", texture, engine::Rect{0, 0, 100, 60},
                                                        engine::Vector2{50, 30}, 1.0f);
        rect->transform().SetLocalPosition({30, -20, 0});
        rect->sceneObject()->SetLayer(kUILayer);
        manager_ = BX::ScreenshotManager::Instance();
    }

    // One world unit per pixel on a target of that height.
    void FitCameras(int targetHeight) {
        map_->orthographicSize = float(targetHeight) / 2;
        ui_->orthographicSize = float(targetHeight) / 2;
    }

    // The colour a tw x th target holds at (x, y) when the map and/or the UI drew.
    static Rgba Expected(int tw, int th, bool map, bool ui, int x, int y) {
        const bool inRect = x >= tw / 2 - 20 && x < tw / 2 + 80 && y >= th / 2 - 50 && y < th / 2 + 10;
        if (ui && inRect) return kRed;
        return map ? kGreen : kClear;
    }

    // Every pixel of a w x h picture against the target's centred cut at (x0, y0);
    // the number of pixels that differ, the first one reported.
    static int Mismatches(const std::vector<uint8_t>& px, int w, int h, int tw, int th, int x0, int y0, bool map,
                          bool ui) {
        int bad = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Rgba want = Expected(tw, th, map, ui, x0 + x, y0 + y);
                const Rgba got = rendertest::At(px, w, h, x, y);
                if (got != want && bad++ == 0)
                    ADD_FAILURE() << "first difference at (" << x << ", " << y << "): got " << int(got[0]) << ","
                                  << int(got[1]) << "," << int(got[2]) << "," << int(got[3]);
            }
        return bad;
    }

    // The pixels of a PNG file, decoded (stb) into RGBA, top row first; empty when unreadable.
    static std::vector<uint8_t> DecodeFile(const std::string& path, int* w = nullptr, int* h = nullptr) {
        const std::string bytes = bxtest::TempDir::Read(path);
        if (bytes.empty()) return {};
        engine::Texture2D decoded("png", 2, 2);
        if (!decoded.LoadImage({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()})) return {};
        if (w) *w = decoded.width();
        if (h) *h = decoded.height();
        return decoded.pixels();
    }

    static BX::ScriptFunctionRef Recorder(std::vector<ShareResult>& out) {
        return std::make_shared<BX::NativeScriptFunction>([&out](std::span<const BX::ScriptValue> args, BX::ScriptValue*) {
            ShareResult r;
            if (!args.empty() && args[0].AsString()) r.path = *args[0].AsString();
            if (args.size() > 1 && args[1].AsNative()) {
                auto* t = static_cast<engine::Texture2D*>(args[1].AsNative()->ptr);
                r.hasTexture = t != nullptr;
                r.width = t->width();
                r.height = t->height();
                r.pixels = t->pixels();
            }
            out.push_back(std::move(r));
            return true;
        });
    }

    void Frame() { engine_.Step(1.0f / 30); }

    std::string StorageRoot() const { return dir_.path("sd") + "/"; }
    std::string SharePath() const { return dir_.path("cache") + "/share.png"; }

    engine::Engine engine_;
    bxtest::TempDir dir_;
    engine::Camera* map_ = nullptr;
    engine::Camera* ui_ = nullptr;
    BX::ScreenshotManager* manager_ = nullptr;
};

}  // namespace screenshottest
