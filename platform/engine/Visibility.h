#pragma once
// Renderer visibility: the engine tells a renderer's object when the renderer comes into
// some camera's view and when it leaves every view (ObjectMessageId::BecameVisible and
// BecameInvisible, ObjectMessage.h). Headless, nothing is seen by itself: the host or a
// test raises the change, and components of the object that derive from
// ObjectMessageReceiver receive it.
#include "platform/engine/Renderer.h"

namespace engine {

// Sends BecameVisible (true) or BecameInvisible (false) to the renderer's object; returns
// how many components received it.
int RaiseVisibilityChange(Renderer& renderer, bool visible);

}  // namespace engine
