/*
 * Scales the Euler speed by the chosen frame time and hands the turn to the engine, doing nothing
 * once the transform is gone.
 */
#include "presentation/animation/RotateAnimation.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Orientation.h"

namespace BX::Animation {

void RotateAnimation::BXUpdate() {
    engine::Transform* t = trans.Get();
    if (!t) return;
    const float dt = ignoreTimeScale ? engine::Time::unscaledDeltaTime() : engine::Time::deltaTime();
    engine::Rotate(*t, rotateSpeed * dt, isLocal ? engine::Space::Self : engine::Space::World);
}

}  // namespace BX::Animation
