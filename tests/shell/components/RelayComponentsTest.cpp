// Relays of engine messages, scroll-cell messages and the Escape key to the Lua instance
// of the BxLuaComponent beside them.
#include <gtest/gtest.h>

#include <functional>

#include "platform/engine/Input.h"
#include "platform/engine/ObjectMessage.h"
#include "shell/components/BxLuaSeldomComponent.h"
#include "shell/components/InfiniteScrollCellLuaBridge.h"
#include "shell/components/KeyDown.h"
#include "tests/shell/components/LuaComponentFixture.h"

namespace {

using testcomp::LuaComponentTest;
using S = ESeldomComponentMethod;
using Id = engine::ObjectMessageId;
using Strings = std::vector<std::string>;

// Records "Method:kind" for every relayed method; the last argument is kept as lastArg.
constexpr const char* kRecorder = R"(
function describe(v)
  if v == nil then return "none" end
  if type(v) == "number" then return math.type(v) .. ":" .. tostring(v) end
  if type(v) == "userdata" then return (tostring(v):match("^[^:]+")) end
  if type(v) == "table" then return "table" end
  return type(v) .. ":" .. tostring(v)
end
Recorder = {}
Recorder.__index = Recorder
function Recorder.new() return setmetatable({}, Recorder) end
for _, n in ipairs({"OnApplicationFocus", "OnApplicationPause", "OnApplicationQuit", "OnCollisionEnter",
    "OnCollisionEnter2D", "OnCollisionStay", "OnCollisionStay2D", "OnCollisionExit", "OnCollisionExit2D",
    "OnControllerColliderHit", "OnTriggerEnter", "OnTriggerEnter2D", "OnTriggerExit", "OnTriggerExit2D",
    "OnTriggerStay", "OnTriggerStay2D", "OnAnimatorIK", "OnAnimatorMove", "OnBecameInvisible", "OnBecameVisible",
    "OnTransformChildrenChanged", "OnTransformParentChanged", "OnParticleCollision", "OnJointBreak",
    "ScrollCellIndex", "ScrollCellContent", "ScrollCellReturn", "onKeyESC"}) do
  Recorder[n] = function(self, ...)
    assert(rawequal(self, inst), "the instance comes first")
    lastArg = ...
    trace[#trace + 1] = n .. ":" .. describe(...) .. (select("#", ...) > 1 and ":more" or "")
  end
end
)";

// Messages are sent to an object carrying a relay, and a Lua class named Recorder writes each call
// it receives, with the kind of its argument, into the global trace. The tests then compare the
// trace with the calls expected. Recorder asserts that self is the global inst, so inst must be
// set to the current instance before a message is sent. The relays under test are the seldom
// component, the scroll-cell bridge and the Escape key, and they reach Lua through the
// BxLuaComponent on the same object.
class RelayTest : public LuaComponentTest {
protected:
    // Wall carries both the 3D and the 2D collider, so one object supplies the payload of the
    // collision, trigger and particle messages.
    void SetUp() override {
        LuaComponentTest::SetUp();
        ASSERT_TRUE(Run(kRecorder));
        auto* wall = engine::SceneObject::Create("Wall");
        collider = wall->AddComponent<engine::Collider>();
        collider2D = wall->AddComponent<engine::Collider2D>();
    }

    // A bound Recorder with a seldom relay listing `methods`.
    BxLuaSeldomComponent* MakeRelay(std::vector<S> methods) {
        // Make leaves the object inactive, so the method list can be filled in before the relay
        // wakes.
        BxLuaComponent* comp = Make("Actor", "Recorder");
        auto* relay = comp->sceneObject()->AddComponent<BxLuaSeldomComponent>();
        relay->m_luaParameters.m_cMethods = std::move(methods);
        comp->sceneObject()->SetActive(true);
        // The instance exists only once the object has been activated, so inst is set last.
        EXPECT_TRUE(lua().Set("inst", comp->GetLuaTable()));
        return relay;
    }

    // Every message the relay knows, once each.
    void SendEverything(BxLuaSeldomComponent& relay) {
        engine::SceneObject& o = *relay.sceneObject();
        // Collision data is sent by pointer to these locals, which is enough because they live
        // until the function returns.
        engine::Collision c{collider, collider->sceneObject(), {1, 0, 0}, {0, 1, 0}};
        engine::Collision2D c2{collider2D, collider2D->sceneObject(), {1, 0}, {0, 1}};
        engine::ControllerColliderHit hit{collider, collider->sceneObject(), {}, {0, 1, 0}, {1, 0, 0}, 0.5f};
        // Focus and pause go through the engine and so reach any live relay, while quit is called
        // on this relay directly. Repeated calls send the same values, and the pause case still
        // expects true although the focus case has already paused the engine.
        eng.Focus(false);
        eng.Pause(true);
        relay.OnApplicationQuit();
        for (Id id : {Id::CollisionEnter, Id::CollisionStay, Id::CollisionExit})
            engine::SendObjectMessage(o, {id, &c});
        for (Id id : {Id::CollisionEnter2D, Id::CollisionStay2D, Id::CollisionExit2D})
            engine::SendObjectMessage(o, {id, &c2});
        engine::SendObjectMessage(o, {Id::ControllerColliderHit, &hit});
        // Trigger messages carry a handle to the collider itself, not a pointer to a collision
        // record.
        for (Id id : {Id::TriggerEnter, Id::TriggerExit, Id::TriggerStay})
            engine::SendObjectMessage(o, {id, engine::Handle<engine::Collider>(collider)});
        for (Id id : {Id::TriggerEnter2D, Id::TriggerExit2D, Id::TriggerStay2D})
            engine::SendObjectMessage(o, {id, engine::Handle<engine::Collider2D>(collider2D)});
        // The payload type matters: the int 2 is recorded as integer:2, and the float 12.5f
        // further down as float:12.5.
        engine::SendObjectMessage(o, {Id::AnimatorIK, 2});
        // These carry an empty payload, so the Lua method gets no argument and records none.
        for (Id id : {Id::AnimatorMove, Id::BecameInvisible, Id::BecameVisible, Id::TransformChildrenChanged,
                      Id::TransformParentChanged})
            engine::SendObjectMessage(o, {id, {}});
        engine::SendObjectMessage(o, {Id::ParticleCollision, engine::Handle<engine::SceneObject>(collider->sceneObject())});
        engine::SendObjectMessage(o, {Id::JointBreak, 12.5f});
        // No case expects an animation event, so it must leave the trace unchanged.
        engine::SendAnimationEvent(o, engine::AnimationEvent{});
    }

    // Both are plain pointers into Wall and stay usable as long as that object exists.
    engine::Collider* collider = nullptr;
    engine::Collider2D* collider2D = nullptr;
};

TEST_F(RelayTest, EachListedMessageReachesItsMethodWithItsValue) {
    struct Case {
        S value;
        std::string expected;
        const char* check;  // a Lua condition on lastArg, or nullptr
    };
    // Each expected string is the Lua method name, a colon, and what describe returns. For
    // userdata that is the type name up to its first colon, such as Engine.Collider.
    const Case cases[] = {
        {S::OnApplicationFocus, "OnApplicationFocus:boolean:false", nullptr},
        {S::OnApplicationPause, "OnApplicationPause:boolean:true", nullptr},
        {S::OnApplicationQuit, "OnApplicationQuit:none", nullptr},
        {S::OnCollisionEnter, "OnCollisionEnter:Engine.Collision", "lastArg.sceneObject.name == 'Wall'"},
        {S::OnCollisionEnter2D, "OnCollisionEnter2D:Engine.Collision2D", "lastArg.relativeVelocity.x == 1"},
        {S::OnCollisionStay, "OnCollisionStay:Engine.Collision", "lastArg.collider.sceneObject.name == 'Wall'"},
        {S::OnCollisionStay2D, "OnCollisionStay2D:Engine.Collision2D", nullptr},
        {S::OnCollisionExit, "OnCollisionExit:Engine.Collision", nullptr},
        {S::OnCollisionExit2D, "OnCollisionExit2D:Engine.Collision2D", nullptr},
        {S::OnControllerColliderHit, "OnControllerColliderHit:Engine.ControllerColliderHit", "lastArg.moveLength == 0.5"},
        {S::OnTriggerEnter, "OnTriggerEnter:Engine.Collider", "lastArg.sceneObject.name == 'Wall'"},
        {S::OnTriggerEnter2D, "OnTriggerEnter2D:Engine.Collider2D", nullptr},
        {S::OnTriggerExit, "OnTriggerExit:Engine.Collider", nullptr},
        {S::OnTriggerExit2D, "OnTriggerExit2D:Engine.Collider2D", nullptr},
        {S::OnTriggerStay, "OnTriggerStay:Engine.Collider", nullptr},
        {S::OnTriggerStay2D, "OnTriggerStay2D:Engine.Collider2D", nullptr},
        {S::OnAnimatorIK, "OnAnimatorIK:integer:2", nullptr},
        {S::OnAnimatorMove, "OnAnimatorMove:none", nullptr},
        {S::OnBecameInvisible, "OnBecameInvisible:none", nullptr},
        {S::OnBecameVisible, "OnBecameVisible:none", nullptr},
        {S::OnTransformChildrenChanged, "OnTransformChildrenChanged:none", nullptr},
        {S::OnTransformParentChanged, "OnTransformParentChanged:none", nullptr},
        {S::OnParticleCollision, "OnParticleCollision:Engine.SceneObject", "lastArg.name == 'Wall'"},
        {S::OnJointBreak, "OnJointBreak:float:12.5", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // The part before the first colon must equal MethodName: OnJointBreak:float:12.5 gives
        // OnJointBreak.
        EXPECT_STREQ(BxLuaSeldomComponent::MethodName(c.value),
                     c.expected.substr(0, c.expected.find(':')).c_str());
        // The relay lists one method but is sent every message, so a message that leaks through or
        // is relayed twice shows up as an extra trace entry.
        BxLuaSeldomComponent* relay = MakeRelay({c.value});
        ClearTrace();
        SendEverything(*relay);
        EXPECT_EQ(Trace(), Strings{c.expected});
        if (c.check) {
            // Run reports only whether the code ran, so the condition goes through a global. By
            // now the collision locals of SendEverything are gone, so the value kept in lastArg
            // must not depend on them.
            ASSERT_TRUE(Run(std::string("checked = ") + c.check));
            EXPECT_EQ(lua().GetAs<bool>("checked"), true);
        }
        // A relay left alive would also receive the next case's focus and pause calls.
        engine::DestroyImmediate(relay->sceneObject());
    }
}

TEST_F(RelayTest, AnEmptyListOrTheUnusedValuesRelayNothing) {
    // The values 16 to 22 match no message. Listing them must neither enable a neighbouring method
    // nor fail.
    for (std::vector<S> methods : {std::vector<S>{}, std::vector<S>{S(16), S(17), S(18), S(19), S(20), S(21), S(22)}}) {
        BxLuaSeldomComponent* relay = MakeRelay(methods);
        ClearTrace();
        SendEverything(*relay);
        // Every message was still sent, so an empty trace means the relay dropped them all.
        EXPECT_EQ(Trace(), Strings{});
        engine::DestroyImmediate(relay->sceneObject());
    }
}

TEST_F(RelayTest, AStayGoesOnceAPhysicsStepAndEnterAloneOnlyOnce) {
    BxLuaSeldomComponent* stays = MakeRelay({S::OnCollisionStay});
    engine::Collision c{collider, collider->sceneObject(), {}, {}};
    ClearTrace();
    engine::SceneObject& o = *stays->sceneObject();
    // Enter and exit surround the stays but are not listed, so they add nothing.
    engine::SendObjectMessage(o, {Id::CollisionEnter, &c});
    for (int i = 0; i < 3; ++i) engine::SendObjectMessage(o, {Id::CollisionStay, &c});
    engine::SendObjectMessage(o, {Id::CollisionExit, &c});
    // Parentheses select the count constructor: three stays give three equal entries.
    EXPECT_EQ(Trace(), Strings(3, "OnCollisionStay:Engine.Collision"));
    // The first actor goes before the second is made, because inst can name only one instance at a
    // time.
    engine::DestroyImmediate(&o);

    BxLuaSeldomComponent* enters = MakeRelay({S::OnCollisionEnter});
    ClearTrace();
    engine::SceneObject& o2 = *enters->sceneObject();
    engine::SendObjectMessage(o2, {Id::CollisionEnter, &c});
    // Continued contact does not repeat the enter call; the three stays are ignored because only
    // enter is listed.
    for (int i = 0; i < 3; ++i) engine::SendObjectMessage(o2, {Id::CollisionStay, &c});
    EXPECT_EQ(Trace(), Strings{"OnCollisionEnter:Engine.Collision"});
}

TEST_F(RelayTest, NothingReachesLuaAfterTheBxLuaComponentIsDestroyed) {
    BxLuaSeldomComponent* relay = MakeRelay({S::OnJointBreak});
    ClearTrace();
    engine::SendObjectMessage(*relay->sceneObject(), {Id::JointBreak, 1.0f});
    // The relay has already worked once, so the second send shows that earlier readiness does not
    // keep a destroyed target in use.
    ASSERT_TRUE(relay->Ready());
    // This destroys the component alone; the object and its relay remain to receive the next
    // message.
    engine::DestroyImmediate(static_cast<engine::Component*>(relay->sceneObject()->GetComponent<BxLuaComponent>()));
    engine::SendObjectMessage(*relay->sceneObject(), {Id::JointBreak, 2.0f});
    EXPECT_EQ(Trace(), Strings{"OnJointBreak:float:1.0"});
}

TEST_F(RelayTest, WithoutABxLuaComponentTheRelayNeverBecomesReady) {
    // Built by hand because Make would add the BxLuaComponent that has to be absent here.
    auto* o = engine::SceneObject::Create("Lonely");
    o->SetActive(false);
    auto* relay = o->AddComponent<BxLuaSeldomComponent>();
    relay->m_luaParameters.m_cMethods = {S::OnJointBreak};
    o->SetActive(true);
    engine::LogCapture cap;
    engine::SendObjectMessage(*o, {Id::JointBreak, 1.0f});
    EXPECT_FALSE(relay->Ready());
    // Lines covers more than errors: the message is dropped without a word in the log.
    EXPECT_TRUE(cap.Lines().empty());
}

TEST(RelayUnreadyHostTest, AFlaggedMessageBeforeTheHostIsReadyIsDroppedAndRelayedAfter) {
    // The shared fixture is not used because its SetUp already runs the host to Initialized.
    engine::Engine eng;
    BxLuaScriptMng host;
    testlua::AddShellClasses(host);
    auto* o = engine::SceneObject::Create("Early");
    o->SetActive(false);
    // No class name is set, so this component has no Lua instance even once the host is ready.
    o->AddComponent<BxLuaComponent>();
    auto* relay = o->AddComponent<BxLuaSeldomComponent>();
    relay->m_luaParameters.m_cMethods = {S::OnApplicationPause};
    o->SetActive(true);
    eng.Pause(true);
    EXPECT_FALSE(relay->Ready()) << "not latched while the host is not ready";
    host.InitializeLuaSvrAsync({});
    // Initialization is asynchronous, so the engine has to run until the host reports it, within
    // the limit of 100.
    ASSERT_TRUE(eng.RunUntil([&] { return host.Initialized(); }, 100));
    // The message dropped earlier is not replayed; a new one is sent to make the relay check the
    // host again.
    eng.Pause(false);
    EXPECT_TRUE(relay->Ready()) << "relayed once the host is ready (the unbound component gives nothing)";
}

TEST_F(RelayTest, TheCellBridgeTurnsTheThreeCellMessagesIntoCalls) {
    BxLuaComponent* comp = Make("Cell", "Recorder");
    // The bridge comes first on the object: it finds the BxLuaComponent on first use.
    auto* o = comp->sceneObject();
    auto* bridge = o->AddComponent<InfiniteScrollCellLuaBridge>();
    o->SetActive(true);
    ASSERT_TRUE(lua().Set("inst", comp->GetLuaTable()));
    ClearTrace();
    // The text 5 is turned into a number on the way: Lua records integer:5, just as the direct
    // call with 6 records integer:6.
    EXPECT_EQ(o->SendMessage("ScrollCellIndex", "5"), 1);
    bridge->ScrollCellIndex(6);
    ASSERT_TRUE(Run("data = {id = 3}"));
    bridge->ScrollCellContent(*lua().GetAs<lua::LuaTable>("data"));
    // The id is read before the next message replaces lastArg.
    ASSERT_TRUE(Run("contentId = lastArg.id"));
    EXPECT_EQ(lua().GetAs<int>("contentId"), 3);
    // Content is passed on as it is: a table stays a table and text stays a string, unlike the
    // index above.
    EXPECT_EQ(o->SendMessage("ScrollCellContent", "text"), 1);
    EXPECT_EQ(o->SendMessage("ScrollCellReturn"), 1);
    EXPECT_EQ(Trace(), (Strings{"ScrollCellIndex:integer:5", "ScrollCellIndex:integer:6", "ScrollCellContent:table",
                                "ScrollCellContent:string:text", "ScrollCellReturn:none"}));
}

TEST_F(RelayTest, EscapeReachesOnKeyESCInTheFrameItWentDown) {
    BxLuaComponent* comp = Make("Panel", "Recorder");
    // KeyDown is added while the object is still inactive, so it wakes together with the
    // BxLuaComponent.
    comp->sceneObject()->AddComponent<KeyDown>();
    comp->sceneObject()->SetActive(true);
    ASSERT_TRUE(lua().Set("inst", comp->GetLuaTable()));
    // This KeyDown has no BxLuaComponent beside it, so Escape must pass it by without an error.
    auto* bare = engine::SceneObject::Create("Bare");
    bare->AddComponent<KeyDown>();
    ClearTrace();
    eng.Step(0.02f);
    // Another key going down must not trigger the call.
    engine::Input::PressKey(engine::KeyCode::Space);
    eng.Step(0.02f);
    engine::Input::PressKey(engine::KeyCode::Escape);
    // Capturing starts just before the Escape frame, the one in which Bare could complain.
    engine::LogCapture cap;
    eng.Step(0.02f);
    // Escape is not released between the two steps, yet the trace holds one entry: a key that
    // stays down does not fire again.
    eng.Step(0.02f);
    EXPECT_EQ(Trace(), Strings{"onKeyESC:none"});
    EXPECT_TRUE(cap.Errors().empty());
}

}  // namespace
