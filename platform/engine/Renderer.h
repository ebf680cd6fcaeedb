#pragma once
// A renderer: the component that draws its object. Headless, it only records whether
// it would draw: its enabled flag (Component::SetEnabled) is the engine's
// "renderer.enabled", and visible() adds the object's activity.
#include "platform/engine/SceneObject.h"

namespace engine {

class Renderer : public Component {
public:
    bool visible() const { return isActiveAndEnabled(); }
};

}  // namespace engine
