/*
 * Passes a renderer's visibility change to its scene object as a message, or returns 0 when the
 * object is absent or being destroyed.
 */
#include "platform/engine/Visibility.h"

#include "platform/engine/ObjectMessage.h"

namespace engine {

int RaiseVisibilityChange(Renderer& renderer, bool visible) {
    SceneObject* o = renderer.sceneObject();
    if (!o || o->destroying()) return 0;
    return SendObjectMessage(*o, {visible ? ObjectMessageId::BecameVisible : ObjectMessageId::BecameInvisible, {}});
}

}  // namespace engine
