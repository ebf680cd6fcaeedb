/*
 * Copies scene objects and checks what the copy carries, where it is placed, when its components
 * wake and what comes back when waking destroys it. The test components are carried over only
 * through a cloner registered for their type, so RegisterCloner must come before Instantiate.
 * Awake reports through statics, g_awake and OneOfAKind::live, because the test has no pointer to
 * the copy until Instantiate returns.
 */
#include "platform/engine/Instantiate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/RectTransform.h"

using namespace engine;

namespace {

// Where Counter::Awake reports; null means it records nothing. It points at a local vector of the
// test, so it is set just before the copy and cleared right after it.
std::vector<std::string>* g_awake = nullptr;

struct Counter : Component {
    int value = 0;
    void Awake() override {
        // The whole tree is there when the copy wakes.
        if (g_awake) g_awake->push_back(sceneObject()->name() + ":" + std::to_string(transform().childCount()));
    }
};
// Gets no cloner, so that the copy has something to leave out and warn about.
struct Opaque : Component {};

}  // namespace

TEST(InstantiateTest, CopiesTheTreeAndRegisteredComponents) {
    Engine e;
    RegisterCloner<Counter>([](const Counter& from, Counter& to) { to.value = from.value; });
    SceneObject* original = SceneObject::Create("Chair");
    original->SetTag("Furniture");
    original->SetLayer(9);
    original->transform().SetLocalPosition({1, 2, 3});
    original->transform().SetLocalScale({2, 2, 2});
    original->AddComponent<Counter>()->value = 7;
    original->AddComponent<Opaque>();
    auto* rect = original->AddComponent<RectTransform>();
    rect->SetSizeDelta({30, 40});
    SceneObject* leg = SceneObject::Create("Leg", original);
    // Switched off before its Counter is added, and the copy is switched off too, so its Awake
    // adds no entry.
    leg->SetActive(false);
    leg->AddComponent<Counter>()->value = 3;

    std::vector<std::string> awake;
    // Set only now, when the original Chair has already been woken, so the list holds wakes from
    // the copy alone.
    g_awake = &awake;
    LogCapture log;
    SceneObject* parent = SceneObject::Create("Parent");
    SceneObject* copy = Instantiate(*original, &parent->transform());
    g_awake = nullptr;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Chair(Clone)");
    EXPECT_EQ(copy->transform().parent(), &parent->transform());
    EXPECT_EQ(copy->tag(), "Furniture");
    EXPECT_EQ(copy->layer(), 9);
    EXPECT_EQ(copy->transform().localPosition(), (Vector3{1, 2, 3}));
    EXPECT_EQ(copy->transform().localScale(), (Vector3{2, 2, 2}));
    EXPECT_EQ(copy->GetComponent<Counter>()->value, 7);
    // Left out of the copy for want of a cloner; this is the one warning counted below.
    EXPECT_EQ(copy->GetComponent<Opaque>(), nullptr);
    EXPECT_EQ(copy->GetComponent<RectTransform>()->sizeDelta(), (Vector2{30, 40}));
    ASSERT_EQ(copy->transform().childCount(), 1u);
    SceneObject* legCopy = copy->transform().GetChild(0)->sceneObject();
    EXPECT_EQ(legCopy->name(), "Leg");
    EXPECT_FALSE(legCopy->activeSelf());
    EXPECT_EQ(legCopy->GetComponent<Counter>()->value, 3);
    // The 1 is the child count at the time of waking: the leg was already attached, and the name
    // already had its suffix. A copy that woke before its children were built would give 0.
    EXPECT_EQ(awake, (std::vector<std::string>{"Chair(Clone):1"})) << "the inactive leg does not wake";
    EXPECT_EQ(log.Warnings().size(), 1u);
    // A second copy warns no more.
    Instantiate(*original);
    EXPECT_EQ(log.Warnings().size(), 1u);
}

TEST(InstantiateTest, ACopyPlacedUnderItsOwnOriginalCopiesTheTreeAsItWas) {
    Engine e;
    SceneObject* original = SceneObject::Create("Node");
    SceneObject* leaf = SceneObject::Create("Leaf", original);
    SceneObject* copy = Instantiate(*original, &original->transform());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform().parent(), &original->transform());
    // Leaf and the new copy.
    ASSERT_EQ(original->transform().childCount(), 2u);
    ASSERT_EQ(copy->transform().childCount(), 1u) << "the copy holds the leaf only, not a copy of itself";
    EXPECT_EQ(copy->transform().GetChild(0)->sceneObject()->name(), "Leaf");
    EXPECT_EQ(copy->transform().GetChild(0)->childCount(), 0u);

    // Under one of its own descendants: the copy holds the tree as it was before the call.
    SceneObject* deep = Instantiate(*original, &leaf->transform());
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->transform().parent(), &leaf->transform());
    ASSERT_EQ(deep->transform().childCount(), 2u);  // Leaf and Node(Clone)
    Transform* leafCopy = deep->transform().Find("Leaf");
    ASSERT_NE(leafCopy, nullptr);
    // The original Leaf holds the new copy by now, yet the copied Leaf is empty. Walking the live
    // tree while attaching to it would make the copy contain itself.
    EXPECT_EQ(leafCopy->childCount(), 0u);
}

namespace {
struct OneOfAKind : Component {
    // Shared by all instances: the first to wake raises it to 1, and a later one finds it above 0
    // and goes away.
    static inline int live = 0;
    bool counted = false;
    void Awake() override {
        if (live > 0) {
            // The return after this keeps Awake from touching members of an object that has just
            // been destroyed.
            DestroyImmediate(sceneObject());  // a second one removes itself as it wakes
            return;
        }
        counted = true;
        ++live;
    }
};
}  // namespace

TEST(InstantiateTest, ACopyThatRemovesItselfAsItWakesIsReportedAsNone) {
    Engine e;
    // An empty cloner still counts as registered, so the copy gets the component. Without it the
    // copy would have no OneOfAKind, would not remove itself, and Instantiate would return it.
    RegisterCloner<OneOfAKind>([](const OneOfAKind&, OneOfAKind&) {});
    SceneObject* original = SceneObject::Create("Manager");
    original->AddComponent<OneOfAKind>();
    EXPECT_EQ(Instantiate(*original), nullptr);
    // Only the original is left; the removed copy does not linger as a root.
    EXPECT_EQ(e.RootObjects().size(), 1u);
}
