#pragma once
// TextureSpriteRenderer: builds a sprite renderer's sprite and size from a texture set in
// authored data ("TexutreRes", spelled so). At its first frame, and on UpdateTexture2:
// a sprite over the whole texture (pivot at its centre, 100 pixels a unit) when the
// renderer has none (or when forced), and the size CurrentSpriteSize, or, when that is
// zero (or when forced), the texture's size over 46 pixels a unit. Without a texture it
// does nothing; without a sprite renderer it logs once and does nothing.
#include <memory>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SpriteRenderer.h"

namespace BX {

class TextureSpriteRenderer final : public engine::Component {
public:
    engine::Handle<engine::SpriteRenderer> spriteRenderer;
    std::shared_ptr<engine::Texture2D> TexutreRes;
    engine::Vector2 CurrentSpriteSize;

    void UpdateTexture2(bool forceUpdate);

    void Awake() override;
    void Start() override { UpdateTexture2(false); }

private:
    bool warned_ = false;
};

}  // namespace BX
