// Finding objects by tag, the main camera, the canvas, light and particle components,
// raised visibility changes and the transform's change flag.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/engine/Camera.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Light.h"
#include "platform/engine/ObjectMessage.h"
#include "platform/engine/ObjectTree.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Tags.h"
#include "platform/engine/TypeNames.h"
#include "platform/engine/Visibility.h"

namespace {

// Keeps its own list, so nothing needs to be wired up before the first message.
struct Watcher : engine::Component, engine::ObjectMessageReceiver {
    std::vector<engine::ObjectMessageId> seen;
    void OnObjectMessage(const engine::ObjectMessage& m) override { seen.push_back(m.id); }
};

}  // namespace

TEST(SceneLookup, FindWithTagTakesTheFirstActiveInTreeOrder) {
    engine::Engine eng;
    auto* a = engine::SceneObject::Create("A");
    auto* hidden = engine::SceneObject::Create("Hidden", a);
    hidden->SetTag("Marker");
    hidden->SetActive(false);
    // The inner call creates Mid under A first, which puts Deep two levels below the root.
    auto* deep = engine::SceneObject::Create("Deep", engine::SceneObject::Create("Mid", a));
    deep->SetTag("Marker");
    auto* b = engine::SceneObject::Create("B");
    b->SetTag("Marker");
    // Hidden comes first but is inactive. Deep wins over the root object B, so the search finishes
    // A's whole subtree before it moves on to the next root.
    EXPECT_EQ(engine::FindWithTag("Marker"), deep);
    deep->SetActive(false);
    EXPECT_EQ(engine::FindWithTag("Marker"), b);
    EXPECT_EQ(engine::FindWithTag("Nothing"), nullptr);
}

TEST(SceneLookup, MainCameraIsTheEnabledCameraTaggedMainCamera) {
    engine::Engine eng;
    EXPECT_EQ(engine::Camera::main(), nullptr);
    // A camera on an untagged object must not be picked, even when it is the only one.
    auto* untagged = engine::SceneObject::Create("Plain")->AddComponent<engine::Camera>();
    EXPECT_EQ(engine::Camera::main(), nullptr);
    auto* o = engine::SceneObject::Create("Main");
    o->SetTag("MainCamera");
    // Two cameras share the tagged object and the first is disabled, so the lookup must go on to
    // the next component and not stop at the first camera it meets.
    auto* off = o->AddComponent<engine::Camera>();
    off->SetEnabled(false);
    auto* on = o->AddComponent<engine::Camera>();
    EXPECT_EQ(engine::Camera::main(), on);
    on->SetEnabled(false);
    EXPECT_EQ(engine::Camera::main(), nullptr);
    // The other camera is still disabled, so the answer moves to this one.
    off->SetEnabled(true);
    EXPECT_EQ(engine::Camera::main(), off);
    // The camera itself stays enabled, but an inactive object takes it out of the search.
    o->SetActive(false);
    EXPECT_EQ(engine::Camera::main(), nullptr);
    (void)untagged;
}

TEST(SceneLookup, CanvasLightAndParticleComponentsFromObjectTrees) {
    engine::Engine eng;
    auto* root = engine::InstantiateTree(nlohmann::json::parse(R"({"name": "R", "components": [
        {"type": "CanvasGroup", "alpha": 3},
        {"type": "CanvasRenderer", "color": [1, 0.5, 0.25, 0.5]},
        {"type": "Light", "color": [0.2, 0.3, 0.4], "intensity": 2},
        {"type": "ParticleSystem", "startRotationY": 1.5}]})"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetComponent<engine::CanvasGroup>()->alpha(), 1);  // clamped
    EXPECT_EQ(root->GetComponent<engine::CanvasRenderer>()->GetColor(), (engine::Color{1, 0.5f, 0.25f, 0.5f}));
    // The JSON gives three numbers, and the missing alpha becomes 1.
    EXPECT_EQ(root->GetComponent<engine::Light>()->color, (engine::Color{0.2f, 0.3f, 0.4f, 1}));
    auto* ps = root->GetComponent<engine::ParticleSystem>();
    // This is a view onto the particle system and not a copy of its settings: the value set
    // through it shows up in a fresh main() call. Once the system is destroyed, the view turns
    // invalid, ignores writes and reads 0.
    auto main = ps->main();
    EXPECT_EQ(main.startRotationYMultiplier(), 1.5f);
    main.SetStartRotationZMultiplier(2);
    EXPECT_EQ(ps->main().startRotationZMultiplier(), 2);
    engine::DestroyImmediate(ps);
    main.SetStartRotationXMultiplier(1);  // kept past its system: does nothing
    EXPECT_FALSE(main.valid());
    EXPECT_EQ(main.startRotationXMultiplier(), 0);
    // The text is the object's name followed by its type in brackets, and a null pointer has a
    // text of its own.
    EXPECT_EQ(engine::ToString(root), "R (engine.SceneObject)");
    EXPECT_EQ(engine::ToString(nullptr), "null");
}

TEST(SceneLookup, RaisedVisibilityReachesTheRenderersObject) {
    engine::Engine eng;
    auto* o = engine::SceneObject::Create("Seen");
    auto* r = o->AddComponent<engine::Renderer>();
    auto* w = o->AddComponent<Watcher>();
    // The message goes to the object that holds the renderer. Only the Watcher there receives it,
    // so the count is 1.
    EXPECT_EQ(engine::RaiseVisibilityChange(*r, true), 1);
    EXPECT_EQ(engine::RaiseVisibilityChange(*r, false), 1);
    EXPECT_EQ(w->seen, (std::vector{engine::ObjectMessageId::BecameVisible, engine::ObjectMessageId::BecameInvisible}));
}

TEST(SceneLookup, TransformChangeFlagMarksEveryWriteOfItsOwnPlacement) {
    engine::Engine eng;
    auto* parent = engine::SceneObject::Create("P");
    auto* child = engine::SceneObject::Create("C", parent);
    engine::Transform& t = child->transform();
    EXPECT_TRUE(t.hasChanged());  // new
    // The flag stays set until someone clears it, so each check below starts by clearing it.
    t.SetHasChanged(false);
    parent->transform().SetLocalPosition({1, 0, 0});
    EXPECT_FALSE(t.hasChanged());  // a parent's move is not its own
    t.SetLocalScale(t.localScale());
    EXPECT_TRUE(t.hasChanged());  // the same value is still a write
    // The unary plus turns each lambda into a plain function pointer. Without it every lambda has
    // its own type and the list would not compile. The entry that detaches the child comes last,
    // so the other writes run while it still has a parent.
    for (auto write : {+[](engine::Transform& x) { x.SetPosition({0, 1, 0}); },
                       +[](engine::Transform& x) { x.SetRotation({}); },
                       +[](engine::Transform& x) { x.SetLocalRotation({}); },
                       +[](engine::Transform& x) { x.SetParent(nullptr); }}) {
        t.SetHasChanged(false);
        write(t);
        EXPECT_TRUE(t.hasChanged());
    }
}
