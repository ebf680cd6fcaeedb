#pragma once
// A 4x4 matrix of the engine's kind (single precision, column vectors: a point p turns
// into M * p). Built from a translation, a rotation and a scale (TRS); used where the
// engine takes an orientation as a matrix (tile layers).
#include <cmath>

#include "platform/engine/Math.h"

namespace engine {

struct Matrix4x4 {
    float m[4][4] = {};  // m[row][column]

    static constexpr Matrix4x4 identity() {
        Matrix4x4 r;
        for (int i = 0; i < 4; ++i) r.m[i][i] = 1;
        return r;
    }
    // Translation, then rotation, then scale applied to a point: T * R * S.
    static Matrix4x4 TRS(Vector3 t, Quaternion q, Vector3 s) {
        const float x = q.x, y = q.y, z = q.z, w = q.w;
        Matrix4x4 r;
        r.m[0][0] = (1 - 2 * (y * y + z * z)) * s.x;
        r.m[0][1] = (2 * (x * y - z * w)) * s.y;
        r.m[0][2] = (2 * (x * z + y * w)) * s.z;
        r.m[1][0] = (2 * (x * y + z * w)) * s.x;
        r.m[1][1] = (1 - 2 * (x * x + z * z)) * s.y;
        r.m[1][2] = (2 * (y * z - x * w)) * s.z;
        r.m[2][0] = (2 * (x * z - y * w)) * s.x;
        r.m[2][1] = (2 * (y * z + x * w)) * s.y;
        r.m[2][2] = (1 - 2 * (x * x + y * y)) * s.z;
        r.m[0][3] = t.x;
        r.m[1][3] = t.y;
        r.m[2][3] = t.z;
        r.m[3][3] = 1;
        return r;
    }
    static Matrix4x4 Rotate(Quaternion q) { return TRS({}, q, Vector3::one()); }

    float operator()(int row, int column) const { return m[row][column]; }
    constexpr bool operator==(const Matrix4x4&) const = default;

    constexpr Matrix4x4 operator*(const Matrix4x4& o) const {
        Matrix4x4 r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 4; ++k) r.m[i][j] += m[i][k] * o.m[k][j];
        return r;
    }
    // The point transformed by the upper 3x4 part (no projection).
    constexpr Vector3 MultiplyPoint3x4(Vector3 p) const {
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
    }
    // A direction: rotation and scale, no translation.
    constexpr Vector3 MultiplyVector(Vector3 v) const {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
};

}  // namespace engine
