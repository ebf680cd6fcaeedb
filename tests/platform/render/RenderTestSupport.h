#pragma once
// Small textures with known pixels, and pixel reads with the engine's bottom-left origin.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Camera.h"
#include "platform/render/CameraRenderState.h"
#include "platform/render/RenderTexture.h"

namespace rendertest {

using Rgba = std::array<uint8_t, 4>;

namespace colours {
constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
}  // namespace colours

// A texture whose texel (x, y) (from the bottom left) is the colour f(x, y), uploaded.
template <class F>
std::shared_ptr<engine::Texture2D> MakeTexture(int w, int h, F f, std::string name = "t") {
    auto t = std::make_shared<engine::Texture2D>(std::move(name), w, h, engine::TextureFormat::RGBA32, false);
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba c = f(x, y);
            for (int k = 0; k < 4; ++k) px[(size_t(h - 1 - y) * w + x) * 4 + k] = c[k];
        }
    t->SetPixels32(w, h, std::move(px));
    t->Apply(false, false);
    return t;
}

inline std::shared_ptr<engine::Texture2D> Solid(int w, int h, Rgba c, std::string name = "solid") {
    return MakeTexture(w, h, [c](int, int) { return c; }, std::move(name));
}

// Every texel distinct: (x, y) -> (10 + x, 20 + y, tag, 255).
inline std::shared_ptr<engine::Texture2D> Pattern(int w, int h, uint8_t tag, std::string name = "pattern") {
    return MakeTexture(
        w, h, [tag](int x, int y) { return Rgba{uint8_t(10 + x), uint8_t(20 + y), tag, 255}; }, std::move(name));
}

// A camera at (0, 0, -10) of orthographic size 10 clearing to black: on a screen (or
// target) 20 pixels high it sees one pixel per world unit, the world origin at the
// target's centre.
inline engine::Camera* PixelCamera(const std::string& name, float depth = 0) {
    engine::Camera* c = engine::SceneObject::Create(name)->AddComponent<engine::Camera>();
    c->orthographicSize = 10;
    c->depth = depth;
    c->transform().SetLocalPosition({0, 0, -10});
    auto& state = engine::render::CameraRenderState::Of(*c);
    state.clearFlags = engine::render::CameraClearFlags::SolidColor;
    state.backgroundColor = engine::Color::black();
    return c;
}

inline Rgba At(const std::vector<uint8_t>& px, int w, int h, int x, int y) {
    const uint8_t* p = &px[(size_t(h - 1 - y) * w + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

inline Rgba At(engine::render::RenderTexture& rt, int x, int y) { return At(rt.pixels(), rt.width(), rt.height(), x, y); }

inline void FillRT(engine::render::RenderTexture& rt, Rgba c) {
    auto& px = rt.pixels();
    for (size_t i = 0; i < px.size(); i += 4)
        for (int k = 0; k < 4; ++k) px[i + k] = c[k];
}

}  // namespace rendertest
