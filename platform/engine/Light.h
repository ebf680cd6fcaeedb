#pragma once
// A light as the scene knows it: its colour and intensity; the component's enabled flag
// (Component::SetEnabled) switches it on and off. The object tree type is "Light".
#include "platform/engine/Math.h"
#include "platform/engine/SceneObject.h"

namespace engine {

class Light : public Component {
public:
    Color color = Color::white();
    float intensity = 1;
};

}  // namespace engine
