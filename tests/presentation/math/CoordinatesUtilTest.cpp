/*
 * Checks the mapping between directions and latitude-longitude texture coordinates, and the area
 * that a texel covers on the unit sphere. Directions are compared with known points and then sent
 * to the map and back. Areas are compared with a numerical integral written here, and finally
 * summed over a whole map.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "presentation/math/CoordinatesUtil.h"

namespace {

using BX::Math::CoordinatesUtil;
using engine::Vector2;
using engine::Vector3;

TEST(LatLong, DirectionsRoundTripThroughTexcoords) {
    const Vector2 uv = CoordinatesUtil::CartesianToLatLongTexcoord({0, 0, -1});
    EXPECT_NEAR(uv.x, 0.5f, 1e-6f);
    EXPECT_NEAR(uv.y, 0.5f, 1e-6f);
    const Vector3 back = CoordinatesUtil::LatLongTexcoordToCartesian({0.5f, 0.5f});
    EXPECT_NEAR(back.x, 0, 1e-6f);
    EXPECT_NEAR(back.y, 0, 1e-6f);
    EXPECT_NEAR(back.z, -1, 1e-6f);

    // v = 0 is the +y pole, where every u means the same direction, so the 0.3 has no effect.
    const Vector3 up = CoordinatesUtil::LatLongTexcoordToCartesian({0.3f, 0});
    EXPECT_NEAR(up.y, 1, 1e-6f);
    EXPECT_FLOAT_EQ(CoordinatesUtil::CartesianToLatLongTexcoord({0, 1.0000001f, 0}).y, 0.0f)
        << "a y just over 1 is the pole, not NaN";

    // Samples run from 0.05 to 0.95, clear of the poles, where u is lost, and of the seam, where u
    // = 0 and u = 1 are the same direction.
    for (float u = 0.05f; u < 1; u += 0.1f)
        for (float v = 0.05f; v < 1; v += 0.1f) {
            const Vector3 d = CoordinatesUtil::LatLongTexcoordToCartesian({u, v});
            EXPECT_NEAR(d.Magnitude(), 1, 1e-5f);
            const Vector2 again = CoordinatesUtil::CartesianToLatLongTexcoord(d);
            EXPECT_NEAR(again.x, u, 1e-5f) << u << "," << v;
            EXPECT_NEAR(again.y, v, 1e-5f) << u << "," << v;
        }
}

// The area of a texel is the solid angle its directions cover, as the integral of
// sin(theta) over the cell finds it; the cells of the whole map add up to 4 pi.
TEST(LatLong, TexelAreaIsTheSolidAngleOfTheCell) {
    // Midpoint rule over 200 strips, with theta = v * pi and phi = u * 2 pi. The cell from (0.5,
    // 0.5) to (0.625, 0.5625) spans 0.785 in phi, and its sine integral is 0.195, so the area is
    // about 0.153. Absolute values make the order of the corners irrelevant.
    auto solidAngle = [](Vector2 uv0, Vector2 uv1) {
        const int steps = 200;
        double sum = 0;
        const double t0 = uv0.y * M_PI, t1 = uv1.y * M_PI, dPhi = std::fabs(uv1.x - uv0.x) * 2 * M_PI;
        for (int i = 0; i < steps; ++i) sum += std::sin(t0 + (t1 - t0) * (i + 0.5) / steps) * (t1 - t0) / steps;
        return std::fabs(sum) * dPhi;
    };
    const Vector2 cells[][2] = {{{0, 0}, {0.125f, 0.125f}},
                                {{0.5f, 0.5f}, {0.625f, 0.5625f}},
                                {{0.3f, 0.9f}, {0.35f, 1.0f}},
                                {{0.7f, 0.2f}, {0.6f, 0.1f}}};  // corners in either order
    for (const auto& c : cells)
        EXPECT_NEAR(CoordinatesUtil::LatLongTexelArea(c[0], c[1]), solidAngle(c[0], c[1]), 1e-5) << c[0].x << "," << c[0].y;

    double total = 0;
    const int w = 16, h = 8;
    // The 16 x 8 cells tile the map without gaps or overlaps, so their areas add up to the whole
    // sphere.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            total += CoordinatesUtil::LatLongTexelArea({float(x) / w, float(y) / h}, {float(x + 1) / w, float(y + 1) / h});
    EXPECT_NEAR(total, 4 * M_PI, 1e-4);
}

}  // namespace
