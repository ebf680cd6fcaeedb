#pragma once
// Full-target draws (Blit), the draw log, read-back into textures, and the UI's white
// texture.
//
// Blit(source, target, material, pass) draws the source over the whole target (nullptr:
// the screen) and makes the target active. What it computes depends on the material's
// shader:
// - none: the source stretched over the target;
// - "Hidden/Copy": a target texel at coordinate u reads the source at
//   u * ST2.xy + ST2.zw (ST2 is the vector "_MainTex_ST2"); texels whose source
//   coordinate lies outside 0..1 keep their value, so a draw can fill one rectangle;
// - "Hidden/RotateClockwise90": the source turned a quarter clockwise;
// - any other shader (its passes are not run headless): the source stretched over the
//   target, and the draw is what the log records.
// The material is read, never changed. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Material.h"
#include "platform/render/RenderTexture.h"

namespace engine::render {

// One full-target draw as the log keeps it.
struct DrawRecord {
    std::string shader;  // the material's shader name; empty without a material
    int pass = -1;
    int sourceId = 0, targetId = 0;  // instance ids; the screen's framebuffer for no target
    int sourceWidth = 0, sourceHeight = 0, targetWidth = 0, targetHeight = 0;
    // A copy of the material as it was at the draw (properties and keywords); null
    // without a material.
    std::shared_ptr<Material> material;
};

class Graphics {
public:
    static void Blit(Texture* source, RenderTexture* target);
    static void Blit(Texture* source, RenderTexture* target, const Material* material, int pass = -1);

    // Copies the rectangle (bottom-left origin, in pixels) of the active render target,
    // or of the screen when none is active, into the readable pixels of `into` with its
    // corner at (destX, destY). The parts outside either texture are left out (logged);
    // Apply uploads the result. False when nothing was copied.
    static bool ReadPixels(Texture2D& into, Rect source, int destX, int destY);

    // The UI's shared white texture (4 x 4, opaque white).
    static const std::shared_ptr<Texture2D>& whiteTexture();
};

// The draws of Blit while recording (off by default, so a long run keeps nothing).
class DrawLog {
public:
    static void Start();
    static void Stop();
    static bool recording();
    static const std::vector<DrawRecord>& records();
    static void Clear();
};

}  // namespace engine::render
