/*
 * Pins down the transform helpers in two settings. The path, index, search and destroy tests use
 * the plain fixture tree, where names and sibling order matter. The setter tests use B under a
 * parent that is moved, rotated and unevenly scaled, so that mixing up local and world space
 * changes the numbers. Tables of small lambdas run the position and scale setters one by one from
 * a known start, and the last test passes null throughout and counts the logged errors.
 */
#include "foundation/extensions/BXTransformExtension.h"

#include <gtest/gtest.h>

#include "foundation/extensions/SceneObjectUtil.h"
#include "platform/engine/EulerAngles.h"
#include "platform/engine/Log.h"
#include "tests/foundation/extensions/ExtensionFixture.h"

using engine::Quaternion;
using engine::Vector3;
using X = BXTransformExtension;

namespace {

// Two empty types, so that a search can find the right name and still have to pick the right
// component.
struct Marker : engine::Component {};
struct OtherKind : engine::Component {};

// World positions and angles pass through rotations on the way in and out, so each axis is
// compared within 1e-4 instead of exactly.
void ExpectNear(Vector3 got, Vector3 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

}  // namespace

using BXTransformPaths = ExtensionFixture;

TEST_F(BXTransformPaths, GetPathFromTheTopDown) {
    EXPECT_EQ(X::GetPath(&B->transform()), "/R/A/B");
    EXPECT_EQ(X::GetPath(&R->transform()), "/R");
    EXPECT_EQ(X::GetPath(&Hidden->transform()), "/R/A/Hidden");
    engine::LogCapture cap;
    // A null transform gives an empty path and exactly one error; the capture starts here so that
    // nothing earlier is counted.
    EXPECT_EQ(X::GetPath(nullptr), "");
    EXPECT_EQ(cap.Errors().size(), 1u);
}

TEST_F(BXTransformPaths, IndexInParentAndActiveChildren) {
    // Top-level objects have no parent and get -1, even though R and Other do have an order among
    // the scene's roots.
    EXPECT_EQ(X::IndexInParent(&R->transform()), -1);
    EXPECT_EQ(X::IndexInParent(&Other->transform()), -1);
    EXPECT_EQ(X::IndexInParent(&A->transform()), 0);
    EXPECT_EQ(X::IndexInParent(&D->transform()), 2);  // the third child
    // An inactive child still takes up a position, so Hidden is at index 1 although the next count
    // leaves it out: A has two children, but one active.
    EXPECT_EQ(X::IndexInParent(&Hidden->transform()), 1);
    EXPECT_EQ(X::GetActiveChildCount(&A->transform()), 1);
    EXPECT_EQ(X::GetActiveChildCount(&R->transform()), 3);

    X::SetActiveInChildren(&R->transform(), false);
    EXPECT_EQ(X::GetActiveChildCount(&R->transform()), 0);
    EXPECT_TRUE(B->activeSelf()) << "only direct children";
    // C alone is switched back on, which makes the count below 1 out of three children.
    X::SetActive(C, true);
    X::SetActive(nullptr, true);
    EXPECT_EQ(X::GetActiveChildCount(&R->transform()), 1);
}

TEST_F(BXTransformPaths, GetRelativePath) {
    // The same string is reused for each call, so a helper that appended to it instead of
    // replacing its contents would fail from the second call on.
    std::string path;
    EXPECT_TRUE(BX::Util::SceneObjectUtil::GetRelativePath(&B->transform(), &R->transform(), path));
    EXPECT_EQ(path, "A/B");
    EXPECT_TRUE(BX::Util::SceneObjectUtil::GetRelativePath(&A->transform(), &R->transform(), path));
    EXPECT_EQ(path, "A");  // directly below the root: its own name
    // A failed search still fills the path with the names it climbed through, so callers must look
    // at the result and not at whether the path is empty.
    EXPECT_FALSE(BX::Util::SceneObjectUtil::GetRelativePath(&B->transform(), &Other->transform(), path));
    EXPECT_EQ(path, "R/A/B");  // the top was reached before the root
    // With a null root the climb to the top counts as success, whereas the same path with an
    // unrelated root was a failure.
    EXPECT_TRUE(BX::Util::SceneObjectUtil::GetRelativePath(&B->transform(), nullptr, path));
    EXPECT_EQ(path, "R/A/B");
}

TEST(SceneObjectUtil, GetRelativePathClimbsAtMostTenParents) {
    engine::Engine eng;
    std::vector<engine::SceneObject*> chain{engine::SceneObject::Create("n0")};
    // Builds a single line of 13 objects, n0 to n12, each the child of the one before, so chain[i]
    // is named after i and the distance between two of them is the difference of their indices.
    for (int i = 1; i <= 12; ++i) chain.push_back(engine::SceneObject::Create("n" + std::to_string(i), chain.back()));
    std::string path;
    // Root eleven levels up: ten parents climbed, the last one's parent is the root.
    EXPECT_TRUE(BX::Util::SceneObjectUtil::GetRelativePath(&chain[12]->transform(), &chain[1]->transform(), path));
    // From n12 to n1 is 12 - 1 = 11 levels. The path has eleven names: n12 itself plus the ten
    // parents n11 down to n2, and the parent of n2 is the root asked for.
    EXPECT_EQ(path, "n2/n3/n4/n5/n6/n7/n8/n9/n10/n11/n12");
    // Twelve levels up: out of reach, the partial path.
    EXPECT_FALSE(BX::Util::SceneObjectUtil::GetRelativePath(&chain[12]->transform(), &chain[0]->transform(), path));
    // The climb ends at n2 again, but its parent is n1 and not n0, so the text is the same as
    // above and only the result differs.
    EXPECT_EQ(path, "n2/n3/n4/n5/n6/n7/n8/n9/n10/n11/n12");
    engine::LogCapture cap;
    // The path still holds the names from the call before, so the empty string below shows that a
    // null transform clears it.
    EXPECT_FALSE(BX::Util::SceneObjectUtil::GetRelativePath(nullptr, nullptr, path));
    EXPECT_EQ(path, "");
}

TEST_F(BXTransformPaths, GetComponentInChildrenWithName) {
    auto* onB = B->AddComponent<Marker>();
    auto* onHidden = Hidden->AddComponent<Marker>();
    // Added to C before its Marker on purpose: the search by base type further down returns the
    // first component in the list, which is this one.
    auto* otherOnC = C->AddComponent<OtherKind>();
    auto* onC = C->AddComponent<Marker>();
    // A second object named C, one level deeper and below a later sibling, to show which of two
    // equal names wins.
    auto* sameNameDeeper = engine::SceneObject::Create("C", D)->AddComponent<Marker>();
    (void)sameNameDeeper;

    auto* t = &R->transform();
    EXPECT_EQ(X::GetComponentInChildrenWithName<Marker>(t, "B", false), onB);
    EXPECT_EQ(X::GetComponentInChildrenWithName<Marker>(t, "C", false), onC) << "depth first: R/C before R/D/C";
    // Hidden was switched off by the fixture's SetUp; the last argument decides whether inactive
    // objects take part in the search.
    EXPECT_EQ(X::GetComponentInChildrenWithName<Marker>(t, "Hidden", false), nullptr);
    EXPECT_EQ(X::GetComponentInChildrenWithName<Marker>(t, "Hidden", true), onHidden);
    EXPECT_EQ(X::GetComponentInChildrenWithName<Marker>(t, "Nobody", true), nullptr);
    EXPECT_EQ(X::GetComponentInChildrenWithName<Marker>(t, "b", false), nullptr) << "ordinal";
    // With the base type, the first component listed for the first object of that name.
    EXPECT_EQ(X::GetComponentInChildrenWithName<engine::Component>(t, "C", false), otherOnC);
    EXPECT_EQ(X::GetComponentInChildrenWithName<Marker>(&A->transform(), "R", false), nullptr) << "only below";
}

TEST_F(BXTransformPaths, DestroyChildrenAtTheEndOfTheFrame) {
    // Handles can still be tested once the objects are gone, which the raw fixture pointers
    // cannot.
    engine::Handle<engine::SceneObject> a(A), b(B), c(C);
    X::DestroyChildren(&R->transform());
    EXPECT_TRUE(a) << "deferred";
    // Finishing one frame carries out the pending destruction. B is no direct child of R but goes
    // along with its parent A.
    eng.Step(0.02f);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_FALSE(c);
    EXPECT_EQ(R->transform().childCount(), 0u);
}

// Setters under a parent that is moved, rotated and scaled unevenly: each keeps the
// components it does not name.
class BXTransformSetters : public ExtensionFixture {
protected:
    // B's transform, on which the setter tests work; it is null until SetUp has run.
    engine::Transform* t = nullptr;
    void SetUp() override {
        // The base version must still run, since it is what deactivates Hidden; the tree itself is
        // already built by the fixture's member initialisers.
        ExtensionFixture::SetUp();
        auto& parent = A->transform();
        // Offset, rotation and scale differ on every axis, so a world setter that wrote its value
        // straight into the local position would end up somewhere else.
        parent.SetLocalPosition({10, -4, 2});
        parent.SetLocalRotation(Quaternion::Euler(20, 35, 50));
        parent.SetLocalScale({2, 3, 0.5f});
        t = &B->transform();
        t->SetLocalPosition({1, 2, 3});
        t->SetLocalRotation(Quaternion::Euler(10, 20, 30));
        t->SetLocalScale({1.5f, 2, 2.5f});
    }
};

TEST_F(BXTransformSetters, WorldPositionSettersKeepTheOtherComponents) {
    const struct {
        const char* name;
        // Lambdas without captures convert to plain function pointers, so the transform comes in
        // as a parameter and the fixture's member t is not used inside them.
        void (*apply)(engine::Transform*);
        // Maps the world position before the call to the one wanted after it. SetX with 7, for
        // example, must give 7 on x and leave y and z as they were.
        Vector3 (*expect)(Vector3);
    } cases[] = {
        {"SetX", [](engine::Transform* t) { X::SetX(t, 7); }, [](Vector3 p) { return Vector3(7, p.y, p.z); }},
        {"SetY", [](engine::Transform* t) { X::SetY(t, -7); }, [](Vector3 p) { return Vector3(p.x, -7, p.z); }},
        {"SetZ", [](engine::Transform* t) { X::SetZ(t, 0.5f); }, [](Vector3 p) { return Vector3(p.x, p.y, 0.5f); }},
        {"SetXY", [](engine::Transform* t) { X::SetXY(t, 1, 2); }, [](Vector3 p) { return Vector3(1, 2, p.z); }},
        {"SetXZ", [](engine::Transform* t) { X::SetXZ(t, 1, 2); }, [](Vector3 p) { return Vector3(1, p.y, 2); }},
        {"SetXYZ", [](engine::Transform* t) { X::SetXYZ(t, 4, 5, 6); }, [](Vector3) { return Vector3(4, 5, 6); }},
        {"AddX", [](engine::Transform* t) { X::AddX(t, 1.25f); }, [](Vector3 p) { return Vector3(p.x + 1.25f, p.y, p.z); }},
        {"AddY", [](engine::Transform* t) { X::AddY(t, -2); }, [](Vector3 p) { return Vector3(p.x, p.y - 2, p.z); }},
        {"AddZ", [](engine::Transform* t) { X::AddZ(t, 3); }, [](Vector3 p) { return Vector3(p.x, p.y, p.z + 3); }},
    };
    for (const auto& c : cases) {
        // Puts every row back to the same start, so no case depends on the one before it.
        t->SetLocalPosition({1, 2, 3});
        const Vector3 before = t->position();
        const Vector3 localBefore = t->localPosition();
        c.apply(t);
        ExpectNear(t->position(), c.expect(before), c.name);
        EXPECT_NE(t->localPosition(), localBefore) << c.name << ": went through the parent's transform";
    }
}

TEST_F(BXTransformSetters, LocalPositionSettersKeepTheOtherComponents) {
    const struct {
        const char* name;
        void (*apply)(engine::Transform*);
        // A fixed value is enough here, because each row starts at local {1, 2, 3}: AddLocalXZ
        // with 1 and -1 gives {2, 2, 2}.
        Vector3 expect;
    } cases[] = {
        {"SetLocalX", [](engine::Transform* t) { X::SetLocalX(t, 9); }, {9, 2, 3}},
        {"SetLocalY", [](engine::Transform* t) { X::SetLocalY(t, 9); }, {1, 9, 3}},
        {"SetLocalZ", [](engine::Transform* t) { X::SetLocalZ(t, 9); }, {1, 2, 9}},
        {"SetLocalXY", [](engine::Transform* t) { X::SetLocalXY(t, 8, 9); }, {8, 9, 3}},
        {"SetLocalXZ", [](engine::Transform* t) { X::SetLocalXZ(t, 8, 9); }, {8, 2, 9}},
        {"SetLocalXYZ", [](engine::Transform* t) { X::SetLocalXYZ(t, 7, 8, 9); }, {7, 8, 9}},
        {"SetLocalXYZZero", [](engine::Transform* t) { X::SetLocalXYZZero(t); }, {0, 0, 0}},
        {"AddLocalX", [](engine::Transform* t) { X::AddLocalX(t, 1); }, {2, 2, 3}},
        {"AddLocalY", [](engine::Transform* t) { X::AddLocalY(t, 1); }, {1, 3, 3}},
        {"AddLocalZ", [](engine::Transform* t) { X::AddLocalZ(t, 1); }, {1, 2, 4}},
        {"AddLocalXZ", [](engine::Transform* t) { X::AddLocalXZ(t, 1, -1); }, {2, 2, 2}},
    };
    for (const auto& c : cases) {
        t->SetLocalPosition({1, 2, 3});
        const Quaternion rotation = t->localRotation();
        c.apply(t);
        // Needs no tolerance, since the parent's rotation and scale play no part in a local
        // position.
        EXPECT_EQ(t->localPosition(), c.expect) << c.name;
        EXPECT_EQ(t->localRotation(), rotation) << c.name;
    }
}

TEST_F(BXTransformSetters, LocalScaleSetters) {
    const struct {
        const char* name;
        void (*apply)(engine::Transform*);
        Vector3 expect;
    } cases[] = {
        {"SetLocalScaleX", [](engine::Transform* t) { X::SetLocalScaleX(t, 4); }, {4, 2, 2.5f}},
        {"SetLocalScaleY", [](engine::Transform* t) { X::SetLocalScaleY(t, 4); }, {1.5f, 4, 2.5f}},
        {"SetLocalScaleZ", [](engine::Transform* t) { X::SetLocalScaleZ(t, 4); }, {1.5f, 2, 4}},
        {"SetLocalScaleXYZ", [](engine::Transform* t) { X::SetLocalScaleXYZ(t, 4, 5, 6); }, {4, 5, 6}},
        {"SetLocalScaleAll", [](engine::Transform* t) { X::SetLocalScaleAll(t, 3); }, {3, 3, 3}},
        {"SetLocalScaleOne", [](engine::Transform* t) { X::SetLocalScaleOne(t); }, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        // Three different factors, so a setter for one axis that touched another would show:
        // SetLocalScaleX with 4 must leave 2 and 2.5.
        t->SetLocalScale({1.5f, 2, 2.5f});
        c.apply(t);
        EXPECT_EQ(t->localScale(), c.expect) << c.name;
        EXPECT_EQ(t->localPosition(), Vector3(1, 2, 3)) << c.name;
    }
}

TEST_F(BXTransformSetters, LocalEulerSettersKeepTheOtherAngles) {
    // The steps build on each other, each expecting the angles left by the one before. The final
    // additions give 45 - 5 = 40, 100 + 10 = 110 and 300 + 70 = 370, which is 10 after a full
    // turn.
    X::SetLocalEulerAngleXYZ(t, 10, 20, 30);
    ExpectNear(engine::localEulerAngles(*t), {10, 20, 30}, "XYZ");
    X::SetLocalEulerAngleX(t, 45);
    ExpectNear(engine::localEulerAngles(*t), {45, 20, 30}, "X");
    X::SetLocalEulerAngleY(t, 100);
    ExpectNear(engine::localEulerAngles(*t), {45, 100, 30}, "Y");
    X::SetLocalEulerAngleZ(t, 300);
    ExpectNear(engine::localEulerAngles(*t), {45, 100, 300}, "Z");
    X::AddLocalEulerAngleX(t, -5);
    X::AddLocalEulerAngleY(t, 10);
    X::AddLocalEulerAngleZ(t, 70);  // 370 reads back as 10
    ExpectNear(engine::localEulerAngles(*t), {40, 110, 10}, "Add");
    EXPECT_EQ(t->localPosition(), Vector3(1, 2, 3));
}

TEST_F(BXTransformSetters, RotationSetters) {
    const Quaternion q = Quaternion::Euler(0, 90, 0);
    X::SetRotation(t, q.x, q.y, q.z, q.w);
    const Quaternion world = t->rotation();
    // The dot product of two unit quaternions is 1 when they are equal. The tolerance is needed
    // because the world rotation is put together from the parent's and the local one.
    EXPECT_NEAR(world.x * q.x + world.y * q.y + world.z * q.z + world.w * q.w, 1.0f, 1e-5f);
    X::SetLocalRotation(t, q.x, q.y, q.z, q.w);
    EXPECT_EQ(t->localRotation(), q);
    X::SetLocalRotationIdentity(t);
    EXPECT_EQ(t->localRotation(), Quaternion::identity());
}

TEST_F(BXTransformSetters, SetAnotherXYZCopiesTheWorldPosition) {
    D->transform().SetLocalPosition({-3, 8, 1});
    // B and D have different parents, so equal world positions need different local ones; copying
    // the local values would fail the check.
    X::SetAnotherXYZ(t, &D->transform());
    ExpectNear(t->position(), D->transform().position(), "SetAnotherXYZ");
}

TEST_F(BXTransformSetters, SetParentAndAlignAndResetKeepTheScale) {
    X::SetParentAndAlign(t, &D->transform());
    EXPECT_EQ(t->parent(), &D->transform());
    EXPECT_EQ(t->localPosition(), Vector3::zero());
    EXPECT_EQ(t->localRotation(), Quaternion::identity());
    // It is the local scale that is kept. The new parent D is unscaled while A was scaled by {2,
    // 3, 0.5}, so the size in the world may change.
    EXPECT_EQ(t->localScale(), Vector3(1.5f, 2, 2.5f));

    // Moves and turns the transform away from zero first, as otherwise the reset would have
    // nothing to undo.
    t->SetLocalPosition({5, 5, 5});
    t->SetLocalRotation(Quaternion::Euler(1, 2, 3));
    X::ResetTransform(t);
    EXPECT_EQ(t->localPosition(), Vector3::zero());
    EXPECT_EQ(t->localRotation(), Quaternion::identity());
    EXPECT_EQ(t->localScale(), Vector3(1.5f, 2, 2.5f));
}

TEST(BXTransformExtension, MissingTransformsAreLoggedAndIgnored) {
    engine::Engine eng;
    engine::LogCapture cap;
    X::SetX(nullptr, 1);
    X::SetLocalXYZ(nullptr, 1, 2, 3);
    X::SetLocalEulerAngleX(nullptr, 1);
    X::SetLocalScaleOne(nullptr);
    X::ResetTransform(nullptr);
    EXPECT_EQ(X::IndexInParent(nullptr), -1);
    EXPECT_EQ(X::GetActiveChildCount(nullptr), 0);
    EXPECT_EQ(X::GetComponentInChildrenWithName<engine::Component>(nullptr, "x", true), nullptr);
    // Five setters and three queries make eight calls with one error each. A helper built from
    // several setters, such as a reset, must therefore not report the same null more than once.
    EXPECT_EQ(cap.Errors().size(), 8u);
}
