/*
 * Chooses what UI images sample, with the white texture as the last resort. TextureOf and UVRectOf
 * test the same sprite and texture, so that fallback goes with the full rectangle.
 */
#include "platform/render/UIDrawing.h"

#include "platform/render/Graphics.h"

namespace engine::render {

std::shared_ptr<Texture> UIDrawing::TextureOf(const Image& image) {
    if (image.sprite && image.sprite->texture()) return image.sprite->texture();
    return Graphics::whiteTexture();
}

Rect UIDrawing::UVRectOf(const Image& image) {
    if (!image.sprite || !image.sprite->texture()) return {0, 0, 1, 1};
    const Texture2D& t = *image.sprite->texture();
    if (t.width() <= 0 || t.height() <= 0) return {0, 0, 1, 1};
    const Rect r = image.sprite->textureRect();
    const float w = static_cast<float>(t.width()), h = static_cast<float>(t.height());
    // A 32 x 16 rectangle at (64, 0) in a 128 x 64 texture gives (0.5, 0, 0.25, 0.25).
    return {r.x / w, r.y / h, r.width / w, r.height / h};
}

std::shared_ptr<Texture> UIDrawing::MainTextureOf(const RawImage& image) {
    if (image.texture) return image.texture;
    if (image.material && image.material->mainTexture()) return image.material->mainTexture();
    return Graphics::whiteTexture();
}

}  // namespace engine::render
