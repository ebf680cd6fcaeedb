/*
 * Computes rotations and directions in single precision and applies them to transforms, keeping no
 * state of its own. Vectors are brought to unit length first, and one too short to have a
 * direction becomes the zero vector, which the rotation builders answer with the identity.
 * LookRotation builds three perpendicular axes and converts them with FromAxes, or hands over to
 * FromToRotation when forward and up are parallel. LookAt and Rotate pass such rotations on to a
 * Transform.
 */
#include "platform/engine/Orientation.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kVectorEpsilon = 1e-5f;  // Normalize treats shorter vectors as zero

float Length(Quaternion q) { return std::sqrt(Dot(q, q)); }

// The rotation of an orthonormal basis given by its three axes (the columns).
Quaternion FromAxes(Vector3 r, Vector3 u, Vector3 f) {
    const float m00 = r.x, m01 = u.x, m02 = f.x;
    const float m10 = r.y, m11 = u.y, m12 = f.y;
    const float m20 = r.z, m21 = u.z, m22 = f.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch divides by four times a component that is well away from zero, which keeps the
    // division accurate. The identity has trace 3, so s = 4 and w = 1; a half turn about x has
    // trace -1 and m00 = 1, so the next branch gives s = 4 and x = 1.
    if (trace > 0) {
        const float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return Normalize(q);
}

}  // namespace

Vector3 Normalize(Vector3 v) {
    const float m = v.Magnitude();
    return m > kVectorEpsilon ? v / m : Vector3{};
}

Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, std::clamp(t, 0.0f, 1.0f)); }
float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }

float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

Quaternion Normalize(Quaternion q) {
    const float n = Length(q);
    if (n < 1e-8f) return Quaternion::identity();
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}

Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    a = Normalize(a);
    b = Normalize(b);
    float d = Dot(a, b);
    if (d < 0) {  // the shorter arc: q and -q are the same rotation
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    float wa, wb;
    // Here sin(theta) nears zero and the division below would lose its precision; 0.9995 is an
    // angle of about 1.8 degrees between the quaternions.
    if (d > 0.9995f) {  // nearly the same: a normalised straight blend is exact enough
        wa = 1 - t;
        wb = t;
    } else {
        const float theta = std::acos(std::min(d, 1.0f));
        const float s = std::sin(theta);
        // The weights follow the arc at even speed: for d = 0 and t = 0.5 both are sin(45°) /
        // sin(90°), about 0.707.
        wa = std::sin((1 - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    return Normalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

Quaternion Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, std::clamp(t, 0.0f, 1.0f)); }

Quaternion FromToRotation(Vector3 from, Vector3 to) {
    from = Normalize(from);
    to = Normalize(to);
    if (from == Vector3{} || to == Vector3{}) return Quaternion::identity();
    const float d = Vector3::Dot(from, to);
    if (d > 0.999999f) return Quaternion::identity();
    if (d < -0.999999f) {  // opposite: half a turn about any axis square to `from`
        Vector3 axis = Vector3::Cross(kWorldRight, from);
        // The first cross product vanishes when `from` lies along the x axis, so the up axis steps
        // in.
        if (Vector3::Dot(axis, axis) < 1e-6f) axis = Vector3::Cross(kWorldUp, from);
        return Quaternion::AngleAxis(180, axis);
    }
    const Vector3 c = Vector3::Cross(from, to);
    // The cross product has length sin(a) and 1 + d is 2cos²(a/2), so this is the half-angle
    // quaternion before scaling. At 90 degrees it is (axis, 1), normalised to 0.707 each; at 180
    // degrees it would be all zeros, hence the branch above.
    return Normalize({c.x, c.y, c.z, 1 + d});
}

Quaternion LookRotation(Vector3 forward, Vector3 up) {
    const Vector3 f = Normalize(forward);
    if (f == Vector3{}) return Quaternion::identity();
    Vector3 r = Normalize(Vector3::Cross(up, f));
    if (r == Vector3{}) return FromToRotation(kWorldForward, f);  // forward along up
    const Vector3 u = Vector3::Cross(f, r);
    return FromAxes(r, u, f);
}

bool Approximately(Vector3 a, Vector3 b) {
    const Vector3 d = a - b;
    return Vector3::Dot(d, d) < 9.99999944e-11f;
}

bool Approximately(Quaternion a, Quaternion b) { return Dot(a, b) > 1.0f - 1e-6f; }

Vector3 Right(const Transform& t) { return t.rotation() * kWorldRight; }
Vector3 Up(const Transform& t) { return t.rotation() * kWorldUp; }
Vector3 Forward(const Transform& t) { return t.rotation() * kWorldForward; }

void LookAt(Transform& t, Vector3 target, Vector3 worldUp) {
    const Vector3 look = target - t.position();
    // LookRotation would return the identity here and reset the transform's rotation.
    if (Normalize(look) == Vector3{}) return;
    t.SetRotation(LookRotation(look, worldUp));
}

void Rotate(Transform& t, Vector3 e, Space relativeTo) {
    const Quaternion turn = Quaternion::Euler(e.x, e.y, e.z);
    if (relativeTo == Space::Self) {
        // Multiplying on the right turns about the object's own axes, on the left about the
        // world's. Normalising keeps rounding errors from building up over repeated turns.
        t.SetLocalRotation(Normalize(t.localRotation() * turn));
    } else {
        t.SetRotation(Normalize(turn * t.rotation()));
    }
}

}  // namespace engine
