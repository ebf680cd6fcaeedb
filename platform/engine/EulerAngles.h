#pragma once
// Euler angles of a rotation, in degrees, as the engine reports them: the angles
// (x, y, z) that Quaternion::Euler turns back into the rotation (z, then x, then y),
// each in [0, 360). At x = ±90° the split between y and z is not unique; z is then 0.
#include "platform/engine/Math.h"
#include "platform/engine/SceneObject.h"

namespace engine {

Vector3 ToEulerAngles(Quaternion q);

inline Vector3 localEulerAngles(const Transform& t) { return ToEulerAngles(t.localRotation()); }
inline void SetLocalEulerAngles(Transform& t, Vector3 degrees) {
    t.SetLocalRotation(Quaternion::Euler(degrees.x, degrees.y, degrees.z));
}

}  // namespace engine
