// Engine objects reach scripts as userdata holding weak handles.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/lua/ClassBuilder.h"

namespace {

// Step returns the running total, so a result of 1 shows both that the call arrived and that it
// was the first.
struct Mover : engine::Component {
    int steps = 0;
    int Step(int n) { return steps += n; }
};

class EngineObjectTest : public ::testing::Test {
protected:
    // Registers a base, a class derived from it and a scene object, then adds small Lua helpers.
    // The tests reach the objects through these helpers, from the script's side.
    void SetUp() override {
        lua::ClassBuilder<engine::SceneObject>(s, "Engine.SceneObject")
            .Property("name", &engine::SceneObject::name, &engine::SceneObject::SetName)
            .Static("Create", [](std::string name) { return engine::SceneObject::Create(std::move(name)); });
        lua::ClassBuilder<engine::Component>(s, "Engine.Component")
            .Property("gameObject", &engine::Component::sceneObject);
        lua::ClassBuilder<Mover>(s, "Game.Mover").Base<engine::Component>().Method("Step", &Mover::Step).Property(
            "steps", &Mover::steps);
        // rawequal ignores any __eq metamethod, so same() tests for one identical userdata and not
        // for two that compare equal. keep() stores its argument in a global for step() and
        // steps() to use later.
        ASSERT_TRUE(s.DoString(R"(
            function keep(x) kept = x end
            function same(a, b) return rawequal(a, b) end
            function step() return kept:Step(1) end
            function steps() return kept.steps end
        )"));
    }
    // The engine is declared first and so outlives the state, whose userdata refer to engine
    // objects.
    engine::Engine eng;
    lua::LuaState s;
};

TEST_F(EngineObjectTest, OneUserdataPerObjectWhateverTheRoad) {
    auto* go = engine::SceneObject::Create("Hero");
    Mover* m = go->AddComponent<Mover>();
    engine::Component* asBase = m;
    // The same object goes in once as a raw pointer and once as a handle, and both must arrive as
    // one userdata.
    EXPECT_EQ(s.GetFunction("same").InvokeR<bool>(m, engine::Handle<Mover>(m)), true);
    EXPECT_EQ(s.GetFunction("same").InvokeR<bool>(asBase, m), true);
    // The static type here is Component, which has no Step. The call below works only if the
    // userdata takes its class from the object's real type.
    ASSERT_TRUE(s.GetFunction("keep").Invoke(asBase));
    EXPECT_EQ(s.GetFunction("step").InvokeR<int>(), 1) << "pushed as its base, used as its own class";
    // Reads through two properties in a row, then writes the name, which ends in SetName on the
    // C++ object.
    ASSERT_TRUE(s.DoString("assert(kept.gameObject.name == 'Hero'); kept.gameObject.name = 'Renamed'"));
    EXPECT_EQ(go->name(), "Renamed");
    ASSERT_TRUE(s.DoString("made = Engine.SceneObject.Create('Made')"));
    auto made = s.GetAs<engine::Handle<engine::SceneObject>>("made");
    // The first test says the conversion worked, the second that the handle points to a live
    // object.
    ASSERT_TRUE(made && *made);
    EXPECT_EQ((*made)->name(), "Made");
}

TEST_F(EngineObjectTest, ADestroyedObjectRaisesALuaErrorWhenUsed) {
    auto* go = engine::SceneObject::Create("Hero");
    Mover* m = go->AddComponent<Mover>();
    ASSERT_TRUE(s.GetFunction("keep").Invoke(m));
    EXPECT_EQ(s.GetFunction("step").InvokeR<int>(), 1);
    // Destroying the scene object takes its component along, while the script's global still holds
    // the component's userdata.
    engine::DestroyImmediate(go);

    engine::LogCapture cap;
    // A method call and a property read take different roads to the object. Each must raise and
    // log one error, which makes the two counted below.
    EXPECT_EQ(s.GetFunction("step").InvokeR<int>(), std::nullopt);
    EXPECT_EQ(s.GetFunction("steps").InvokeR<int>(), std::nullopt);
    auto errors = cap.Errors();
    ASSERT_EQ(errors.size(), 2u);
    for (const auto& e : errors) EXPECT_NE(e.find("attempt to use a destroyed Game.Mover object"), std::string::npos);
    // tostring is the exception: on a destroyed object it answers with a text and does not raise,
    // so scripts can still print the value.
    ASSERT_TRUE(s.DoString("text = tostring(kept)"));
    EXPECT_EQ(s.GetAs<std::string>("text"), "Game.Mover: (destroyed)");
    // Reading a dead object as a handle succeeds and gives a null handle, whereas the untyped Get
    // below reports nil.
    auto handle = s.GetAs<engine::Handle<Mover>>("kept");
    ASSERT_TRUE(handle);
    EXPECT_TRUE(*handle == nullptr);
    EXPECT_TRUE(s.Get("kept").IsNil());
    // The global still refers to the dead object's userdata, and a full collection has to cope
    // with that.
    s.FullCollect();
}

TEST_F(EngineObjectTest, ANewObjectInAReusedSlotGetsItsOwnUserdata) {
    auto* first = engine::SceneObject::Create("First");
    ASSERT_TRUE(s.GetFunction("keep").Invoke(first));
    engine::DestroyImmediate(first);
    // Each round frees its object before the next is made, so a new one can land in the slot of an
    // old one. The kept userdata must stay dead and must not come alive as the newcomer.
    for (int i = 0; i < 4; ++i) {
        auto* next = engine::SceneObject::Create("Next");
        ASSERT_TRUE(s.DoString("assert(not pcall(function() return kept.name end))"));
        s.Set("fresh", next);
        ASSERT_TRUE(s.DoString("assert(not rawequal(fresh, kept) and fresh.name == 'Next')"));
        engine::DestroyImmediate(next);
    }
}

TEST_F(EngineObjectTest, AHandleArgumentRefusesALiveObjectOfAnotherClass) {
    struct Probe {};
    // The result tells the cases apart: the step count for a live Mover, -1 for a null handle, and
    // an error if the argument was refused.
    lua::ClassBuilder<Probe>(s, "Game.Probe").Static("Steps", [](engine::Handle<Mover> m) { return m ? m->steps : -1; });
    auto* go = engine::SceneObject::Create("Hero");
    Mover* m = go->AddComponent<Mover>();
    m->steps = 3;
    s.Set("hero", go);
    s.Set("mover", m);
    ASSERT_TRUE(s.DoString("assert(Game.Probe.Steps(mover) == 3 and Game.Probe.Steps(nil) == -1)"));
    // The hero is alive but of another class, so it is refused with an error. Turning it into a
    // null handle would give -1 and hide the mistake.
    ASSERT_TRUE(s.DoString("ok, err = pcall(Game.Probe.Steps, hero)"));
    EXPECT_EQ(s.GetAs<bool>("ok"), false) << "a scene object is no Game.Mover";
    EXPECT_NE(s.GetAs<std::string>("err").value_or("").find("bad argument #1 to 'Game.Probe.Steps'"), std::string::npos);
    engine::DestroyImmediate(go);
    ASSERT_TRUE(s.DoString("assert(Game.Probe.Steps(mover) == -1)")) << "a destroyed object reads as a null handle";
}

}  // namespace
