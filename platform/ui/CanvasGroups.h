#pragma once
// What the canvas groups above an object decide for it (engine::CanvasGroup keeps the
// data): the alpha it draws with, whether it takes input and whether ray casts can hit
// it. The walk goes from the object up its parents and stops after a group that ignores
// its parent groups. Main thread only.
#include "platform/engine/SceneObject.h"

namespace ui {

class CanvasGroups {
public:
    // The product of the alphas of the enabled groups on the object and above it.
    static float Alpha(const engine::SceneObject& object);
    // False when an enabled group on the way is not interactable.
    static bool AllowInteraction(const engine::SceneObject& object);
    // False when an enabled group on the way does not block ray casts.
    static bool BlocksRaycasts(const engine::SceneObject& object);
};

}  // namespace ui
