#include "platform/engine/Instantiate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/RectTransform.h"

using namespace engine;

namespace {

std::vector<std::string>* g_awake = nullptr;

struct Counter : Component {
    int value = 0;
    void Awake() override {
        // The whole tree is there when the copy wakes.
        if (g_awake) g_awake->push_back(sceneObject()->name() + ":" + std::to_string(transform().childCount()));
    }
};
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
    leg->SetActive(false);
    leg->AddComponent<Counter>()->value = 3;

    std::vector<std::string> awake;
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
    EXPECT_EQ(copy->GetComponent<Opaque>(), nullptr);
    EXPECT_EQ(copy->GetComponent<RectTransform>()->sizeDelta(), (Vector2{30, 40}));
    ASSERT_EQ(copy->transform().childCount(), 1u);
    SceneObject* legCopy = copy->transform().GetChild(0)->sceneObject();
    EXPECT_EQ(legCopy->name(), "Leg");
    EXPECT_FALSE(legCopy->activeSelf());
    EXPECT_EQ(legCopy->GetComponent<Counter>()->value, 3);
    EXPECT_EQ(awake, (std::vector<std::string>{"Chair(Clone):1"})) << "the inactive leg does not wake";
    EXPECT_EQ(log.Warnings().size(), 1u);
    // A second copy warns no more.
    Instantiate(*original);
    EXPECT_EQ(log.Warnings().size(), 1u);
}
