/*
 * Moves an object in the x-y plane once per fixed step, to a requested point if one is pending and
 * otherwise along its velocity.
 */
#include "platform/engine/RigidBody2D.h"

#include "platform/engine/Engine.h"

namespace engine {

// Set at construction, so the order is already in place when the body is attached and registered.
RigidBody2D::RigidBody2D() { SetExecutionOrder(kExecutionOrder); }

Vector2 RigidBody2D::position() const {
    const Vector3 p = transform().position();
    return {p.x, p.y};
}

void RigidBody2D::SetPosition(Vector2 p) {
    const Vector3 now = transform().position();
    transform().SetPosition({p.x, p.y, now.z});
}

void RigidBody2D::FixedUpdate() {
    Vector2 p = position();
    if (pendingMove_) {
        p = *pendingMove_;
        pendingMove_.reset();
    } else {
        // For example, velocity 5 with a step of 0.02 advances 0.1.
        p = p + velocity * Time::fixedDeltaTime();
    }
    SetPosition(p);
}

}  // namespace engine
