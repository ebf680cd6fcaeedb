/*
 * Runs a sprite flip-book: the base class keeps the clock and the index and passes the chosen
 * sprite to Apply, which each subclass implements for its own target. Subclasses find that target
 * in Awake, which has to run before OnEnable because enabling shows the first sprite straight
 * away. Apply does nothing when the target is missing.
 */
#include "presentation/animation/Sheet4Anim.h"

#include "foundation/debug/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Renderer.h"
#include "presentation/ShaderUtil.h"

namespace BX::Animation {

void Sheet4Anim::OnEnable() {
    FrameDriver::RegisterWhileEnabled(this);
    time = 0;
    index = 0;
    if (!animData.sprites.empty()) Apply(animData.sprites[0]);
}

void Sheet4Anim::OnDisable() {
    FrameDriver::UnregisterOnDisable(this);
}

void Sheet4Anim::ResetStatus() {
    time = 0;
    // BXUpdate raises the index before showing a sprite, so the next one applied in a longer list
    // is sprites[1], not sprites[0].
    index = 0;
}

void Sheet4Anim::BXUpdate() {
    const auto count = static_cast<int32_t>(animData.sprites.size());
    if (count == 0) {
        engine::Destroy(this);
        return;
    }
    time += engine::Time::deltaTime();
    if (time < interval) return;
    ++index;
    // With an interval of 0.1 and 0.25 gathered, 0.15 remains, so the next frame advances again.
    time -= interval;  // one sprite per call: the rest carries over
    if (index >= count) {
        if (animType == Sheet4AnimType::Loop) {
            // Also brings the index back into range if the list was shortened while playing: index
            // 7 with 4 sprites becomes 3.
            index %= count;
        } else {
            sceneObject()->SetActive(false);
            // Leaves before Apply because the index is now past the end of the list; the next
            // OnEnable sets it back to 0.
            return;
        }
    }
    Apply(animData.sprites[static_cast<size_t>(index)]);
}

void Sheet4Image::Awake() { image = sceneObject()->GetComponent<engine::Image>(); }

void Sheet4Image::Apply(const std::shared_ptr<engine::Sprite>& sprite) {
    engine::Image* i = image.Get();
    if (!i) return;
    i->sprite = sprite;
    if (needSetActive && sprite)
        if (auto* rect = sceneObject()->GetComponent<engine::RectTransform>()) rect->SetSizeDelta(sprite->nativeSize());
}

void Sheet4SpriteRenderer::Awake() { spriteRenderer = sceneObject()->GetComponent<engine::SpriteRenderer>(); }

void Sheet4SpriteRenderer::Apply(const std::shared_ptr<engine::Sprite>& sprite) {
    engine::SpriteRenderer* r = spriteRenderer.Get();
    if (!r) return;
    r->sprite = sprite;
    r->flipX = animData.flipX;
    r->flipY = animData.flipY;
}

void Sheet4Renderer::Awake() {
    if (auto* r = sceneObject()->GetComponent<engine::Renderer>()) material = r->material();
    if (material) return;
    BX::Debug::LogError("[Sheet4Renderer] no material found");
    // Disabled first, so it never registers or shows a sprite before it is gone.
    SetEnabled(false);
    engine::Destroy(this);
}

void Sheet4Renderer::Apply(const std::shared_ptr<engine::Sprite>& sprite) {
    if (!material || !sprite || !sprite->texture()) return;
    const auto& tex = *sprite->texture();
    // Both sizes are divisors below.
    if (tex.width() <= 0 || tex.height() <= 0) return;
    const float tx = 1.0f / static_cast<float>(tex.width());
    const float ty = 1.0f / static_cast<float>(tex.height());
    const engine::Rect r = sprite->textureRect();
    // A 64 x 32 sprite at (128, 0) on a 256 x 128 sheet gives (0.25, 0.25, 0.5, 0).
    material->SetVector(Util::ShaderUtil::ID_MainTex_ST(), {r.width * tx, r.height * ty, r.x * tx, r.y * ty});
}

}  // namespace BX::Animation
