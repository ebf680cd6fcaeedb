#pragma once
// Rotations and directions beyond Math.h: spherical interpolation, look rotations, the
// engine's approximate equality of vectors and rotations, and turning a transform (its
// right, up and forward axes, LookAt, Rotate in its own or in world space). Single
// precision, like the engine's.
#include "platform/engine/Math.h"
#include "platform/engine/SceneObject.h"

namespace engine {

// The space a rotation is given in: the object's own axes or the world's.
enum class Space { World = 0, Self = 1 };

inline constexpr Vector3 kWorldUp{0, 1, 0};
inline constexpr Vector3 kWorldRight{1, 0, 0};
inline constexpr Vector3 kWorldForward{0, 0, 1};

// The unit vector along v; (0, 0, 0) when v is (nearly) zero.
Vector3 Normalize(Vector3 v);
// a + (b - a) * t, t clamped to 0..1 / not clamped.
Vector3 Lerp(Vector3 a, Vector3 b, float t);
Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t);
float Distance(Vector3 a, Vector3 b);

float Dot(Quaternion a, Quaternion b);
Quaternion Normalize(Quaternion q);
// Spherical interpolation along the shorter arc, t clamped to 0..1 / not clamped.
Quaternion Slerp(Quaternion a, Quaternion b, float t);
Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
// The rotation that turns direction `from` onto direction `to`.
Quaternion FromToRotation(Vector3 from, Vector3 to);
// The rotation whose forward axis is `forward` and whose up axis lies as near `up` as
// the forward allows; identity for a zero forward. A forward along `up` turns the
// forward axis straight onto it.
Quaternion LookRotation(Vector3 forward, Vector3 up = kWorldUp);

// The engine's == of vectors: the squared distance is below 1e-10.
bool Approximately(Vector3 a, Vector3 b);
// The engine's == of rotations: their dot product is above 1 - 1e-6.
bool Approximately(Quaternion a, Quaternion b);

// The transform's own axes in world space.
Vector3 Right(const Transform& t);
Vector3 Up(const Transform& t);
Vector3 Forward(const Transform& t);

// Turns the transform so that its forward axis points at the world point `target` and
// its up axis lies toward `worldUp`. A target at the transform's own position leaves the
// rotation as it is.
void LookAt(Transform& t, Vector3 target, Vector3 worldUp = kWorldUp);
// Rotates by Euler angles in degrees (z, then x, then y) about the transform's own axes
// (Space::Self) or about the world axes (Space::World).
void Rotate(Transform& t, Vector3 eulerDegrees, Space relativeTo = Space::Self);

}  // namespace engine
