/*
 * Checks which polygon colliders a screen point hits through a camera, and in what order the hits
 * are listed. The fixture adds a world camera with a ray caster to the UI scene, and the tests
 * send points through the event system, so world and canvas hits arrive in one sorted list. A
 * separate test asks a collider directly about points, without a camera.
 */
#include <gtest/gtest.h>

#include "platform/engine/Camera.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/ui/PolygonCollider2D.h"
#include "tests/platform/ui/UITestSupport.h"

using namespace engine;

namespace {

struct Physics2DRaycasterTest : ui_test::UIScene {
    Camera* camera = nullptr;
    std::vector<ui::RaycastResult> hits;

    void SetUp() override {
        // The base set-up must run first: it fixes the 1080 x 1920 screen that the pixel scale
        // below relies on, and creates the event system the tests query.
        UIScene::SetUp();
        SceneObject* c = SceneObject::Create("MapCamera");
        c->transform().SetPosition({0, 0, -10});
        camera = c->AddComponent<Camera>();
        // The size is half the view's height, so 19.2 units span 1920 pixels.
        camera->orthographicSize = 9.6f;  // 0.01 units per pixel
        c->AddComponent<ui::Physics2DRaycaster>();
    }

    SceneObject* Diamond(const std::string& name, Vector3 at) {
        SceneObject* o = SceneObject::Create(name);
        o->transform().SetPosition(at);
        // A point is inside when |x| + |y| is below 1, measured from the object's position.
        o->AddComponent<ui::PolygonCollider2D>()->SetPoints({{0, 1}, {1, 0}, {0, -1}, {-1, 0}});
        return o;
    }
};

TEST_F(Physics2DRaycasterTest, HitsThePolygonsUnderThePointNearestFirst) {
    Diamond("Far", {0, 0, 5});
    SceneObject* near = Diamond("Near", {0.5f, 0, 2});
    // Screen centre is the camera's axis: (0, 0) in the world; 60 px right is x 0.6.
    events->RaycastAll(Vector2{540 + 60, 960}, hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].sceneObject.Get(), near);
    EXPECT_NEAR(hits[0].worldPosition.x, 0.6f, 1e-4f);
    // The distance runs along the view axis from the camera at z -10 to the shape at z 2; Far
    // would be at 15.
    EXPECT_NEAR(hits[0].distance, 12, 1e-4f);
    // Outside the far diamond's edge, inside the near one.
    events->RaycastAll(Vector2{540 + 130, 960}, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].sceneObject->name(), "Near");
}

TEST_F(Physics2DRaycasterTest, SortingOrderOfTheRendererComesFirstAndLayersFilter) {
    SceneObject* low = Diamond("Low", {0, 0, 1});
    SceneObject* high = Diamond("High", {0, 0, 3});
    // Low is nearer, 11 against 13, and has no renderer. Order 2 still puts High first, so
    // distance decides only between equal orders.
    high->AddComponent<SpriteRenderer>()->sortingOrder = 2;
    events->RaycastAll(Vector2{540, 960}, hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].sceneObject.Get(), high);
    low->SetLayer(8);
    // Clearing bit 8 hides layer 8 from this camera, and its ray caster then skips Low.
    camera->cullingMask = ~(1u << 8);
    events->RaycastAll(Vector2{540, 960}, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].sceneObject.Get(), high);
    // The UI canvas's hits come before the world's: its overlay sorts first.
    Box("Panel", {540, 960}, {100, 100});
    events->RaycastAll(Vector2{540, 960}, hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].sceneObject->name(), "Panel");
}

TEST(PolygonCollider2DTest, OffsetHolesAndEmptyPaths) {
    Engine e;
    SceneObject* o = SceneObject::Create("Shape");
    o->transform().SetPosition({10, 0, 0});
    auto* c = o->AddComponent<ui::PolygonCollider2D>();
    EXPECT_FALSE(c->OverlapPoint({10, 0}));  // no points yet
    c->SetPoints({{-2, -2}, {2, -2}, {2, 2}, {-2, 2}});
    // A second path inside the first cuts a hole. Local x 1.5 is within the outer square but
    // outside the inner one, while 0 lies in both and counts as outside.
    c->SetPath(1, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});
    EXPECT_TRUE(c->OverlapPoint({11.5f, 0}));
    EXPECT_FALSE(c->OverlapPoint({10, 0}));  // inside the hole
    c->offset = {5, 0};
    // World 16.5 less the position 10 and the offset 5 is local 1.5 again.
    EXPECT_TRUE(c->OverlapPoint({15 + 1.5f, 0}));
    EXPECT_EQ(c->pathCount(), 2);
    // An index past the last path yields an empty path instead of failing.
    EXPECT_TRUE(c->GetPath(7).empty());
}

}  // namespace
