/*
 * Checks which points a rectangle and a diamond contain, with edges and corners counted as inside,
 * and that both keep their target path. One table drives the two shapes through the Shape base
 * class.
 */
#include <gtest/gtest.h>

#include <memory>

#include "presentation/math/Shape.h"

namespace {

using BX::Math::Diamond;
using BX::Math::Rectangle;
using BX::Math::Shape;
using engine::Vector2;

TEST(HitShapes, EdgesCountAsInside) {
    const std::shared_ptr<Shape> rect = std::make_shared<Rectangle>(Vector2(0, 0), Vector2(10, 10), "/UI/Shop");
    // The corners go in as top, right, bottom, left. They bound |x - 5| + |y - 5| <= 5: (2.5, 2.5)
    // gives 5 and is inside, (1, 1) gives 8 and (7.6, 7.6) gives 5.2, both outside.
    const std::shared_ptr<Shape> diamond =
        std::make_shared<Diamond>(Vector2(5, 10), Vector2(10, 5), Vector2(5, 0), Vector2(0, 5), "/UI/Tile");
    struct Case {
        const char* why;
        // A reference, so rect and diamond have to outlive the table.
        const std::shared_ptr<Shape>& shape;
        Vector2 p;
        bool inside;
    };
    const Case cases[] = {
        {"rectangle: inside", rect, {5, 5}, true},
        {"rectangle: upper-right corner", rect, {10, 10}, true},
        {"rectangle: lower-left corner", rect, {0, 0}, true},
        {"rectangle: left edge", rect, {0, 5}, true},
        {"rectangle: just right of it", rect, {10.01f, 5}, false},
        {"rectangle: just below it", rect, {5, -0.01f}, false},
        {"diamond: centre", diamond, {5, 5}, true},
        {"diamond: on the lower-left edge", diamond, {2.5f, 2.5f}, true},
        {"diamond: on the upper-right edge", diamond, {7.5f, 7.5f}, true},
        {"diamond: a corner", diamond, {10, 5}, true},
        {"diamond: inside its box, outside the lower-left edge", diamond, {1, 1}, false},
        {"diamond: outside the upper-right edge", diamond, {7.6f, 7.6f}, false},
        {"diamond: above the top", diamond, {5, 10.1f}, false},
        {"diamond: beyond the left corner", diamond, {-0.1f, 5}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.shape->Contains(c.p), c.inside) << c.why;
    EXPECT_EQ(rect->targetPath(), "/UI/Shop");
    EXPECT_EQ(diamond->targetPath(), "/UI/Tile");
    const auto& d = static_cast<const Diamond&>(*diamond);  // corners kept by name
    EXPECT_EQ(d.top, Vector2(5, 10));
    EXPECT_EQ(d.left, Vector2(0, 5));
}

}  // namespace
