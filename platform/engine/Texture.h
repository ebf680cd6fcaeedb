#pragma once
// The base of every texture: an asset with a size in pixels, and how draws sample it
// (filter and wrap). Texture2D (AssetBundle.h) adds pixels; render textures
// (platform/render) add a drawable target; materials hold textures of any kind by this
// base.
#include <cstdint>
#include <string>

#include "platform/engine/Asset.h"
#include "platform/engine/Math.h"

namespace engine {

// How a draw reads between texels: the nearest one, or a blend of the four around.
enum class FilterMode : uint8_t { Point = 0, Bilinear = 1, Trilinear = 2 };
// What a draw reads outside 0..1: the texture again, or its edge texels.
enum class TextureWrapMode : uint8_t { Repeat = 0, Clamp = 1 };
// Pixel formats of Texture2D (the engine's codes): 24-bit RGB keeps every alpha at 255.
enum class TextureFormat : uint8_t { RGB24 = 3, RGBA32 = 4 };

class Texture : public Asset {
public:
    Texture(std::string name = {}, int width = 0, int height = 0)
        : Asset(std::move(name)), width_(width), height_(height) {}
    int width() const { return width_; }
    int height() const { return height_; }
    // (1 / width, 1 / height); zero for a side of zero.
    Vector2 texelSize() const {
        return {width_ > 0 ? 1.0f / static_cast<float>(width_) : 0.0f, height_ > 0 ? 1.0f / static_cast<float>(height_) : 0.0f};
    }

    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;

protected:
    int width_, height_;
};

}  // namespace engine
