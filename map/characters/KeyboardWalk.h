#pragma once
// The keyboard walk both development walkers share: read the axes "Horizontal" and
// "Vertical", take their direction (when both are 0 the last one stays), and either ask
// the body to move by the direction's step from where the object stands, or stop it.
#include "map/characters/AxisReader.h"
#include "map/characters/MoveDirection.h"
#include "platform/engine/RigidBody2D.h"

namespace BX::Map {

// True when an axis is not 0 (the walker walks), false when it stands.
bool KeyboardWalk(const AxisReader& reader, float speed, const engine::Transform& transform,
                  engine::RigidBody2D* body, MoveDirection& direction);

}  // namespace BX::Map
