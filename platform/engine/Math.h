/*
 * Plain value types for positions, colours and rotations, whose operators return new values and
 * leave their operands alone. Quaternion builds on Vector3: it rotates a vector through Cross and
 * measures an axis with Magnitude. Equality compares components exactly, with no tolerance, so
 * results of different calculations can differ by rounding.
 */
#pragma once
// Small vector and quaternion types of the engine (single precision, like the engine's).
#include <cmath>

namespace engine {

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vector2&) const = default;
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr bool operator==(const Vector3&) const = default;
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The order of operands matters: x cross y gives (0, 0, 1), y cross x gives (0, 0, -1).
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    float Magnitude() const { return std::sqrt(Dot(*this, *this)); }
    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
};

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Vector4&) const = default;
};

// A colour with float channels, 0..1 in the usual range (not clamped).
struct Color {
    // Alpha starts at 1, so a default Color equals black() and not clear().
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

    // The right operand acts first: (a * b) * v turns v by b, then by a. Swapping the factors
    // generally gives another rotation.
    constexpr Quaternion operator*(Quaternion q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
                w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    constexpr Vector3 operator*(Vector3 v) const {
        // v' = q v q^-1, expanded.
        Vector3 u{x, y, z};
        // This short form holds for unit quaternions only. For 90 degrees about z, q is (0, 0,
        // 0.707, 0.707); with v = (1, 0, 0), t is (0, 1.414, 0), t * w adds (0, 1, 0) and the last
        // cross adds (-1, 0, 0), giving (0, 1, 0).
        Vector3 t = Vector3::Cross(u, v) * 2.0f;
        return v + t * w + Vector3::Cross(u, t);
    }
    constexpr Quaternion Inverse() const {
        // Dividing by the squared length makes the inverse right for non-unit quaternions too; the
        // all-zero one has no inverse and gives identity instead of a division by zero.
        float n = x * x + y * y + z * z + w * w;
        if (n == 0) return identity();
        return {-x / n, -y / n, -z / n, w / n};
    }
    constexpr bool operator==(const Quaternion&) const = default;

    // Rotation by Euler angles in degrees, applied z, then x, then y (the engine's order).
    static Quaternion Euler(float xDeg, float yDeg, float zDeg) {
        // A quaternion holds half the rotation angle, hence pi / 360 rather than pi / 180: 90
        // degrees becomes 0.785 radians.
        constexpr float kHalfRad = 3.14159265358979f / 360.0f;
        float cx = std::cos(xDeg * kHalfRad), sx = std::sin(xDeg * kHalfRad);
        float cy = std::cos(yDeg * kHalfRad), sy = std::sin(yDeg * kHalfRad);
        float cz = std::cos(zDeg * kHalfRad), sz = std::sin(zDeg * kHalfRad);
        Quaternion qx{sx, 0, 0, cx}, qy{0, sy, 0, cy}, qz{0, 0, sz, cz};
        return qy * qx * qz;
    }
    static Quaternion AngleAxis(float deg, Vector3 axis) {
        float m = axis.Magnitude();
        if (m == 0) return identity();
        float h = deg * 3.14159265358979f / 360.0f;
        // Dividing by the axis length normalizes it here, so (0, 0, 2) and (0, 0, 1) give the same
        // rotation. The zero axis has returned already.
        float s = std::sin(h) / m;
        return {axis.x * s, axis.y * s, axis.z * s, std::cos(h)};
    }
};

}  // namespace engine
