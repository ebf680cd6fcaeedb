#pragma once
// Flip-books: step through a list of sprites at a fixed interval. Sheet4Image shows them
// on its UI image, Sheet4SpriteRenderer on its sprite renderer (with the flip flags of
// the data at every sprite), Sheet4Renderer by moving the main-texture window of its
// renderer's own material over the sprites' sheet. Stepped by the frame driver while
// enabled; every enable restarts from the first sprite, which shows at once.
//
// At most one sprite is advanced per frame: time left over beyond one interval carries
// to the next frame rather than skipping sprites (a slow frame rate slows the book
// down). After the last sprite a Loop book starts again; a Once book deactivates its
// object one interval after the last sprite appeared. A book without sprites removes
// itself at its first step. Nothing is allocated per frame. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/framedriver/BXFrameDriver.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Image.h"
#include "platform/engine/Material.h"
#include "platform/engine/SpriteRenderer.h"

namespace BX::Animation {

enum class Sheet4AnimType : int32_t { Once = 0, Loop = 1 };

struct Sheet4AnimData {
    std::vector<std::shared_ptr<engine::Sprite>> sprites;
    bool flipX = false;
    bool flipY = false;
};

class Sheet4Anim : public engine::Component, public FrameDriver::IBXUpdate {
public:
    Sheet4AnimType animType = Sheet4AnimType::Loop;
    Sheet4AnimData animData;
    float interval = 1.0f / 30.0f;
    float time = 0;  // gathered toward the next sprite
    int32_t index = 0;

    void BXUpdate() override;
    // Back to the first sprite, showing nothing.
    void ResetStatus();

protected:
    void OnEnable() override;
    void OnDisable() override;
    virtual void Apply(const std::shared_ptr<engine::Sprite>& sprite) = 0;
};

class Sheet4Image : public Sheet4Anim {
public:
    engine::Handle<engine::Image> image;
    bool needSetActive = false;  // also size the image to each sprite's native size

protected:
    void Awake() override;
    void Apply(const std::shared_ptr<engine::Sprite>& sprite) override;
};

class Sheet4SpriteRenderer : public Sheet4Anim {
public:
    engine::Handle<engine::SpriteRenderer> spriteRenderer;

protected:
    void Awake() override;
    void Apply(const std::shared_ptr<engine::Sprite>& sprite) override;
};

// The window (w / W, h / H, x / W, y / H) of a sprite at (x, y, w, h) in pixels on a
// W x H sheet goes to the material's "_MainTex_ST". Without a renderer or material it
// logs "[Sheet4Renderer] no material found" when created and removes itself.
class Sheet4Renderer : public Sheet4Anim {
public:
    std::shared_ptr<engine::Material> material;

protected:
    void Awake() override;
    void Apply(const std::shared_ptr<engine::Sprite>& sprite) override;
};

}  // namespace BX::Animation
