/*
 * Walks from an object up its parents and combines the enabled canvas groups it meets; the three
 * queries differ only in the function they hand to ForEachGroup.
 */
#include "platform/ui/CanvasGroups.h"

#include "platform/engine/Canvas.h"

namespace ui {
namespace {

// Calls fn(group) for every group that counts, nearest first, until fn returns false.
template <class F>
void ForEachGroup(const engine::SceneObject& object, F&& fn) {
    for (const engine::Transform* t = &object.transform(); t; t = t->parent()) {
        bool stop = false;
        for (engine::CanvasGroup* g : t->sceneObject()->GetComponents<engine::CanvasGroup>()) {
            if (!g->enabled()) continue;
            if (!fn(*g)) return;
            // Only noted here, so the other groups on the same object still count before the walk
            // ends.
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) return;
    }
}

}  // namespace

float CanvasGroups::Alpha(const engine::SceneObject& object) {
    float a = 1;
    ForEachGroup(object, [&](const engine::CanvasGroup& g) {
        a *= g.alpha();
        return true;
    });
    return a;
}

bool CanvasGroups::AllowInteraction(const engine::SceneObject& object) {
    bool allow = true;
    // The assigned value is also the return value, so the first group that is not interactable
    // ends the walk with false.
    ForEachGroup(object, [&](const engine::CanvasGroup& g) { return allow = g.interactable; });
    return allow;
}

bool CanvasGroups::BlocksRaycasts(const engine::SceneObject& object) {
    bool blocks = true;
    ForEachGroup(object, [&](const engine::CanvasGroup& g) { return blocks = g.blocksRaycasts; });
    return blocks;
}

}  // namespace ui
