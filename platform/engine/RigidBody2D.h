#pragma once
// A 2-D rigid body: moves its object in the x-y plane at the fixed physics step. No
// gravity, no collisions: a body keeps its velocity until code changes it.
//
// Each fixed step, after every other component's FixedUpdate (the body runs last), the
// body takes its object's world position, then either goes to the point a MovePosition
// asked for (once; the velocity is kept for the steps after) or advances by
// velocity * fixedDeltaTime, and writes the result back to the object (z is kept).
#include <optional>

#include "platform/engine/Math.h"
#include "platform/engine/SceneObject.h"

namespace engine {

class RigidBody2D : public Component {
public:
    // Bodies step after every other component of the fixed step.
    static constexpr int kExecutionOrder = 1 << 30;

    RigidBody2D();

    Vector2 velocity;

    // The object's world position in the plane.
    Vector2 position() const;
    // Puts the body there at once (the object moves now).
    void SetPosition(Vector2 p);
    // The body moves there at the next fixed step instead of integrating its velocity.
    void MovePosition(Vector2 p) { pendingMove_ = p; }
    bool hasPendingMove() const { return pendingMove_.has_value(); }

    void FixedUpdate() override;

private:
    std::optional<Vector2> pendingMove_;
};

}  // namespace engine
