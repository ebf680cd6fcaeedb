/*
 * Checks how anchors, size and anchored position translate into a transform's local position, with
 * and without a parent rectangle and when read from JSON. Anchors are fractions of the parent's
 * rectangle. With centred pivots, a 200 x 100 parent reaches from (-100, -50) to (100, 50) around
 * its own origin.
 */
#include "platform/engine/RectTransform.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/ObjectTree.h"

using namespace engine;

TEST(RectTransformTest, AnchoredPositionFollowsTheParentRectangle) {
    Engine e;
    SceneObject* canvas = SceneObject::Create("Canvas");
    auto* parentRect = canvas->AddComponent<RectTransform>();
    parentRect->SetSizeDelta({200, 100});
    SceneObject* child = SceneObject::Create("Button", canvas);
    auto* rect = child->AddComponent<RectTransform>();
    // Centred anchors: the anchored position is the local position.
    rect->SetAnchoredPosition3D({10, 20, 3});
    EXPECT_EQ(child->transform().localPosition(), (Vector3{10, 20, 3}));
    // Anchored to the top-right corner of a 200 x 100 parent with a centred pivot.
    rect->SetAnchorMin({1, 1});
    rect->SetAnchorMax({1, 1});
    // Moving the anchors leaves the object in place and recomputes the anchored position: (10, 20)
    // minus the corner (100, 50) is (-90, -30). The z value passes through.
    EXPECT_EQ(rect->anchoredPosition3D(), (Vector3{-90, -30, 3}));
    rect->SetAnchoredPosition3D({0, 0, 0});
    EXPECT_EQ(child->transform().localPosition(), (Vector3{100, 50, 0}));
    // Stretched horizontally: the size grows with the parent.
    rect->SetAnchorMin({0, 0.5f});
    rect->SetAnchorMax({1, 0.5f});
    rect->SetSizeDelta({-20, 30});
    // The anchors span the full width, so it is 200 - 20 = 180. Vertically they coincide, so the
    // height is just the 30.
    EXPECT_EQ(rect->size(), (Vector2{180, 30}));
}

TEST(RectTransformTest, WithoutParentRectangleItIsTheLocalPosition) {
    Engine e;
    SceneObject* o = SceneObject::Create("Free");
    auto* rect = o->AddComponent<RectTransform>();
    // With no parent rectangle there is nothing to take a fraction of, so the anchor has no
    // effect.
    rect->SetAnchorMin({0, 0});
    rect->SetAnchoredPosition({4, 5});
    EXPECT_EQ(o->transform().localPosition(), (Vector3{4, 5, 0}));
    EXPECT_EQ(rect->size(), (Vector2{100, 100}));
}

TEST(RectTransformTest, ReadFromAnObjectTree) {
    Engine e;
    SceneObject* root = InstantiateTree(std::string_view(R"({
        "name": "Panel",
        "components": [{"type": "RectTransform", "sizeDelta": [200, 100]}],
        "children": [{"name": "Badge", "position": [0, 0, 5],
                      "components": [{"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1],
                                      "sizeDelta": [20, 10], "anchoredPosition": [-4, -6]}]}]
    })"));
    ASSERT_NE(root, nullptr);
    auto* badge = root->transform().GetChild(0)->sceneObject()->GetComponent<RectTransform>();
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->sizeDelta(), (Vector2{20, 10}));
    EXPECT_EQ(badge->anchoredPosition3D(), (Vector3{-4, -6, 5}));
    // The corner (100, 50) plus (-4, -6) gives (96, 44), and z comes from the object's own
    // "position".
    EXPECT_EQ(badge->transform().localPosition(), (Vector3{96, 44, 5}));
}
