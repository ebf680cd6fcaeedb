/*
 * Turns two input axes into a direction and a body movement, leaving the choice of animation to
 * the caller.
 */
#include "map/characters/KeyboardWalk.h"

namespace BX::Map {

bool KeyboardWalk(const AxisReader& reader, float speed, const engine::Transform& transform,
                  engine::RigidBody2D* body, MoveDirection& direction) {
    const float h = ReadAxis(reader, "Horizontal");
    const float v = ReadAxis(reader, "Vertical");
    DirectionOfAxes(h, v, direction);
    const bool moving = h != 0 || v != 0;
    if (!body) return moving;
    if (moving) {
        const engine::Vector3 p = transform.position();
        // MovePosition takes a place rather than an offset, so the step is added to the current
        // position.
        body->MovePosition(engine::Vector2{p.x, p.y} + MoveStep(direction, speed));
    } else {
        body->velocity = {0, 0};
    }
    return moving;
}

}  // namespace BX::Map
