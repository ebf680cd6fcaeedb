#pragma once
// Component-wise near-equality of engine vectors, for tests.
#include <gtest/gtest.h>

#include "platform/engine/Math.h"

namespace bxtest {

inline void ExpectNear(engine::Vector3 a, engine::Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace bxtest
