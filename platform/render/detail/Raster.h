#pragma once
// The CPU rasteriser under Blit and the cameras: plain loops over RGBA8 rows, no call per
// texel. Rows are stored top row first (as PNG and Texture2D keep them); every
// coordinate here counts rows from the bottom, as the engine does, and converts once per
// row. Texture coordinates map 0..1 across a texture; a texel's centre is at
// (i + 0.5) / size. Main thread only (the sampling tables are shared scratch).
#include <cstdint>

#include "platform/engine/Math.h"
#include "platform/engine/Texture.h"

namespace engine::render {
class RenderTexture;
}

namespace engine::render::detail {

// A texture as draws read it.
struct SourceImage {
    const uint8_t* pixels = nullptr;  // RGBA8, top row first
    int width = 0, height = 0;
    bool bilinear = false;
    bool repeat = false;
    explicit operator bool() const { return pixels != nullptr; }
};

// What a draw writes.
struct TargetImage {
    uint8_t* pixels = nullptr;
    int width = 0, height = 0;
};

// The image of a live texture (a Texture2D's uploaded pixels, a created render
// texture's pixels); empty when there is nothing to read.
SourceImage ImageOf(Texture* texture);
// The pixels of a render texture, or of the screen for nullptr.
TargetImage TargetOf(RenderTexture* texture);

// For each target texel with centre (u, v), the source coordinate is
// (u * scaleX + offsetX, v * scaleY + offsetY); a texel whose source coordinate lies
// outside 0..1 keeps its value when keepOutside, else every texel is written. Texels
// are replaced, alpha included (no blending).
void MappedCopy(const SourceImage& source, TargetImage target, float scaleX, float scaleY, float offsetX,
                float offsetY, bool keepOutside);

// The source turned a quarter clockwise, stretched over the target.
void RotateClockwise90(const SourceImage& source, TargetImage target);

// Every texel set to the colour.
void Fill(TargetImage target, Color color);

// A textured parallelogram in target pixels: the corner `origin` shows texture
// coordinate (u0, v0), origin + edgeU shows (u1, v0), origin + edgeV shows (u0, v1).
// Texel colours are multiplied by the tint and blended over the target by their alpha.
struct Quad {
    Vector2 origin, edgeU, edgeV;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    Color tint = Color::white();
};
void DrawQuad(const SourceImage& source, TargetImage target, const Quad& quad);

// A textured triangle in target pixels, each corner with its texture coordinate, tinted
// and blended like a quad. A texel is covered when its centre lies inside; a centre on
// an edge belongs to the triangle on the edge's left or upper side, so triangles that
// share an edge cover each texel once.
struct Triangle {
    Vector2 corner[3];
    Vector2 uv[3];
    Color tint = Color::white();
};
void DrawTriangle(const SourceImage& source, TargetImage target, const Triangle& triangle);

}  // namespace engine::render::detail
