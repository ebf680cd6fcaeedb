#pragma once
// The base of every texture: an asset with a size in pixels. Texture2D (AssetBundle.h)
// adds pixels; materials hold textures of any kind by this base.
#include <string>

#include "platform/engine/Asset.h"

namespace engine {

class Texture : public Asset {
public:
    Texture(std::string name = {}, int width = 0, int height = 0)
        : Asset(std::move(name)), width_(width), height_(height) {}
    int width() const { return width_; }
    int height() const { return height_; }

protected:
    int width_, height_;
};

}  // namespace engine
