/*
 * Runs one ripple from start to its return to the pool. Awake finds the image, and Reset builds a
 * sequence that grows and fades the ripple, then hands the object back.
 */
#include "presentation/graphics/WaterRipple.h"

#include "content/pools/PoolManager.h"
#include "foundation/debug/Debug.h"
#include "platform/tween/Shortcuts.h"

namespace BX {

void WaterRipple::Awake() {
    if (engine::Transform* child = transform().Find("RippleImage"))
        img = child->sceneObject()->GetComponent<UI::BXImage>();
}

void WaterRipple::Reset() {
    // Without this the old sequence would go on scaling the ripple and return it to the pool
    // early.
    tween.Kill();
    UI::BXImage* image = img.Get();
    // Undoes the fade of an earlier run, which left alpha at 0.
    if (image) image->color = engine::Color::white();
    transform().SetLocalScale({0, 0, 1});
    tween = tween::NewSequence();
    tween.Append(tween::ScaleTo(transform(), {1, 1, 0}, kDuration).SetEase(tween::Ease::Linear));
    if (image) {
        // Join starts the fade alongside the growth: 0.5 s of delay plus 0.5 s of fading end with
        // it at 1 s.
        tween.Join(tween::FadeTo(*image, 0, kDuration - kFadeDelay).SetDelay(kFadeDelay).SetEase(tween::Ease::Linear));
    } else if (!warned_) {
        Debug::LogError("[WaterRipple] " + name() + " has no \"RippleImage\" image");
        warned_ = true;
    }
    // The callback holds a handle, not a raw pointer, so an object destroyed meanwhile is skipped.
    engine::Handle<engine::SceneObject> self(sceneObject());
    tween.OnComplete([self] {
        if (engine::SceneObject* o = self.Get()) PoolManager::Instance()->ReturnObjectToPool(o);
    });
}

}  // namespace BX
