/*
 * Gives a sprite renderer its sprite and size from one texture. Awake finds the renderer, then
 * Start calls UpdateTexture2 unforced, which keeps a sprite or an authored size that is already
 * there.
 */
#include "presentation/graphics/TextureSpriteRenderer.h"

#include "foundation/debug/Debug.h"

namespace BX {

void TextureSpriteRenderer::Awake() {
    if (!spriteRenderer) spriteRenderer = sceneObject()->GetComponent<engine::SpriteRenderer>();
}

void TextureSpriteRenderer::UpdateTexture2(bool forceUpdate) {
    if (!TexutreRes) return;
    engine::SpriteRenderer* renderer = spriteRenderer.Get();
    if (!renderer) {
        if (!warned_) Debug::LogError("[TextureSpriteRenderer] " + name() + " has no sprite renderer");
        warned_ = true;
        return;
    }
    const float w = float(TexutreRes->width()), h = float(TexutreRes->height());
    // A sprite already present stays unless forced, so showing a changed TexutreRes needs
    // forceUpdate.
    if (!renderer->sprite || forceUpdate)
        renderer->sprite = std::make_shared<engine::Sprite>(TexutreRes->name(), TexutreRes, engine::Rect{0, 0, w, h},
                                                            engine::Vector2{w * 0.5f, h * 0.5f}, 100.0f);
    // As authored: the size at 100 pixels a unit, scaled to 46 pixels a unit.
    if (CurrentSpriteSize == engine::Vector2{} || forceUpdate) {
        // The factors of 100 cancel: a 460 x 230 texture gives 10 x 5. CurrentSpriteSize itself is
        // not changed.
        renderer->size = {w / 100.0f * 100.0f / 46.0f, h / 100.0f * 100.0f / 46.0f};
    } else {
        renderer->size = CurrentSpriteSize;
    }
}

}  // namespace BX
