/*
 * Exercises the scene object helpers on the fixture's small tree: R holds A, C and D, A holds B
 * and the inactive Hidden, and Other stands alone at the top. ActivityProbe counts enable and
 * disable callbacks, so a flag that was really changed can be told from a call that did nothing.
 * The tests on layers and renderers look both at the objects a change must reach and at those
 * outside the subtree, which must stay as they were.
 */
#include "foundation/extensions/BXSceneObjectExtension.h"

#include <gtest/gtest.h>

#include "foundation/extensions/SceneUtil.h"
#include "platform/engine/Log.h"
#include "tests/foundation/extensions/ExtensionFixture.h"

namespace {
struct ActivityProbe : engine::Component {
    int enables = 0, disables = 0;
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
};
}  // namespace

using BXSceneObjects = ExtensionFixture;

TEST_F(BXSceneObjects, BXSetActiveSetsOnlyAChangedFlag) {
    auto* probe = C->AddComponent<ActivityProbe>();
    BXSceneObjectExtension::BXSetActive(C, true);  // already active: nothing
    // The single enable comes from adding the probe to an active object; a second one would mean
    // the flag had been set again.
    EXPECT_EQ(probe->enables, 1);
    EXPECT_EQ(probe->disables, 0);
    BXSceneObjectExtension::BXSetActive(C, false);
    BXSceneObjectExtension::BXSetActive(C, false);
    EXPECT_FALSE(C->activeSelf());
    EXPECT_EQ(probe->disables, 1);
    BXSceneObjectExtension::BXSetActive(nullptr, true);  // missing: nothing

    // Taken before the destruction, because C itself dangles afterwards and only the handle may
    // still be asked.
    engine::Handle<engine::SceneObject> gone(C);
    engine::DestroyImmediate(C);
    BXSceneObjectExtension::BXSetActive(gone.Get(), true);
}

TEST_F(BXSceneObjects, SetLayerRecursivelyReachesEveryDescendant) {
    BXSceneObjectExtension::SetLayerRecursively(A, 5);
    EXPECT_EQ(A->layer(), 5);
    EXPECT_EQ(B->layer(), 5);
    EXPECT_EQ(Hidden->layer(), 5) << "inactive ones too";
    EXPECT_EQ(R->layer(), 0);
    EXPECT_EQ(C->layer(), 0);
}

TEST_F(BXSceneObjects, SetVisibleTogglesEveryRendererBelow) {
    auto* rb = B->AddComponent<engine::Renderer>();
    auto* rh = Hidden->AddComponent<engine::Renderer>();
    auto* rr = R->AddComponent<engine::Renderer>();
    auto* rc = C->AddComponent<engine::Renderer>();
    BXSceneObjectExtension::SetVisible(A, false);
    EXPECT_FALSE(rb->enabled());
    EXPECT_FALSE(rh->enabled());
    EXPECT_TRUE(rr->enabled());
    EXPECT_TRUE(rc->enabled());
    BXSceneObjectExtension::SetVisible(R, false);
    EXPECT_FALSE(rr->enabled());
    EXPECT_FALSE(rc->visible());
    // Starts at B, so Hidden, a sibling under the same parent, keeps its renderer off.
    BXSceneObjectExtension::SetVisibleRecursively(&B->transform(), true);
    EXPECT_TRUE(rb->visible());
    EXPECT_FALSE(rh->enabled());
}

TEST_F(BXSceneObjects, GetOrAddComponentAddsOnce) {
    auto* first = BXSceneObjectExtension::GetOrAddComponent<ActivityProbe>(D);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(BXSceneObjectExtension::GetOrAddComponent<ActivityProbe>(D), first);
    EXPECT_EQ(D->GetComponents<ActivityProbe>().size(), 1u);
    engine::LogCapture cap;
    EXPECT_EQ(BXSceneObjectExtension::GetOrAddComponent<ActivityProbe>(nullptr), nullptr);
    EXPECT_EQ(cap.Errors().size(), 1u);
}

TEST_F(BXSceneObjects, SceneRootsAreTheTopLevelObjectsOfTheScene) {
    auto* kept = engine::SceneObject::Create("Kept");
    // Kept has no parent either, yet this mark takes it out of the scene's roots.
    kept->MarkDontDestroyOnLoad();
    EXPECT_EQ(BX::Util::SceneUtil::SceneRoots(), (std::vector<engine::SceneObject*>{R, Other}));
}
