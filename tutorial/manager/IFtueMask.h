#pragma once
// What the tutorial engine and its helpers ask of the dimming mask (tutorial/mask/FTUEMask):
// holes over a UI rectangle, full dimming, the visibility of the dimming, the click and
// press callbacks, and the scene object the panel shows and hides. Main thread only.
#include <functional>

namespace engine {
class RectTransform;
class SceneObject;
}  // namespace engine

namespace BX::FTUE {

class IFtueMask {
public:
    using Callback = std::function<void()>;

    virtual ~IFtueMask() = default;

    // A hole over the target (none: a zero-size hole, so the whole screen dims), the hint
    // placed on it; the click target is accepted and not used.
    virtual void SetRectangleMask(engine::RectTransform* target, engine::RectTransform* hint, bool clickThrough,
                                  engine::SceneObject* clickTarget, bool isHintCellArr, float scaleNum) = 0;
    // Full dimming; the click area over the target.
    virtual void SetRectangleMaskNoHollow(engine::RectTransform* target, engine::RectTransform* hint,
                                          bool clickThrough, engine::SceneObject* clickTarget, bool isHintCellArr,
                                          float scaleNum) = 0;
    // Whether the dimming is drawn; the mesh is rebuilt.
    virtual void SetMaskVisible(bool visible) = 0;
    virtual void SetCallback(Callback outside, Callback inside) = 0;
    virtual void SetPointerDownCallback(Callback outside, Callback inside) = 0;
    // The mask's own scene object (shown and hidden by its active flag), or nullptr.
    virtual engine::SceneObject* MaskObject() = 0;
};

}  // namespace BX::FTUE
