// Textures made at run time and their single pixels.
#include <algorithm>
#include <cmath>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Log.h"

namespace engine {
namespace {

int ClampSide(int side, const std::string& name) {
    if (side >= 1 && side <= Texture2D::kMaxSize) return side;
    Log::Error("[Texture2D] \"" + name + "\": a side of " + std::to_string(side) + " is outside 1.." +
               std::to_string(Texture2D::kMaxSize) + "; clamped");
    return std::clamp(side, 1, Texture2D::kMaxSize);
}

uint8_t ToByte(float channel) {
    if (!(channel > 0)) return 0;  // NaN too
    if (channel >= 1) return 255;
    // Rounds to nearest: 0.5 gives 127.5, stored as 128.
    return static_cast<uint8_t>(std::lround(channel * 255.0f));
}

}  // namespace

Texture2D::Texture2D(std::string name, int width, int height, TextureFormat format, bool mipChain)
    : Texture(std::move(name)), format_(format), mipChain_(mipChain) {
    // Read through this->name() because the name parameter hides it and has already been moved
    // into the base.
    width_ = ClampSide(width, this->name());
    height_ = ClampSide(height, this->name());
    pixels_.assign(size_t(width_) * size_t(height_) * 4, 0);
    if (format_ == TextureFormat::RGB24)
        for (size_t i = 3; i < pixels_.size(); i += 4) pixels_[i] = 255;
    // Draws read this copy: later SetPixel calls change pixels_ alone and show only after Apply.
    uploaded_ = pixels_;
    hasUpload_ = true;
}

Color Texture2D::GetPixel(int x, int y) const {
    if (!isReadable() || width_ <= 0 || height_ <= 0) return Color::clear();
    // Reads outside the texture take the nearest edge pixel, while SetPixel ignores such writes.
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    // Rows are stored top first while y counts from the bottom: in a 4 x 3 texture, pixel (1, 0)
    // is in row 2, at byte (2 * 4 + 1) * 4 = 36.
    const uint8_t* p = &pixels_[(size_t(height_ - 1 - y) * size_t(width_) + size_t(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture2D::SetPixel(int x, int y, Color color) {
    if (!isReadable() || x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &pixels_[(size_t(height_ - 1 - y) * size_t(width_) + size_t(x)) * 4];
    p[0] = ToByte(color.r);
    p[1] = ToByte(color.g);
    p[2] = ToByte(color.b);
    p[3] = format_ == TextureFormat::RGB24 ? 255 : ToByte(color.a);
    // Any encoded bytes kept from loading stop matching once a pixel changes.
    png_.clear();
}

}  // namespace engine
