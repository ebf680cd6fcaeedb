#pragma once
// How cameras draw UI images until the 2-D UI layer draws them itself: an Image shows
// its sprite's rectangle of the sprite's texture (no sprite: the white texture); a
// RawImage shows the uvRect of its texture, or of its material's main texture when it
// has none, or of the white texture. Main thread only.
#include <memory>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Image.h"

namespace engine::render {

class UIDrawing {
public:
    static std::shared_ptr<Texture> TextureOf(const Image& image);
    // The sprite's rectangle in texture coordinates; (0, 0, 1, 1) without a sprite.
    static Rect UVRectOf(const Image& image);
    static std::shared_ptr<Texture> MainTextureOf(const RawImage& image);
};

}  // namespace engine::render
