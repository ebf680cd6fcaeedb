// Binding scene objects to Lua classes: life cycle, instance keys, editor slots and
// parameters, class resolution and its failures.
#include "shell/components/BxLuaComponent.h"

#include <gtest/gtest.h>

#include "platform/engine/UI.h"
#include "tests/shell/components/LuaComponentFixture.h"

namespace {

using testcomp::LuaComponentTest;
using M = EComponentMethod;
using Strings = std::vector<std::string>;

// The type is left at its default. The test that reads "level" back as 3 depends on that default
// selecting intValue.
BxLuaParameterSlot IntParam(std::string name, int32_t v) {
    BxLuaParameterSlot s;
    s.name = std::move(name);
    s.intValue = v;
    return s;
}

// Here the type must be set, because it decides which value field is injected; without it the text
// would be ignored.
BxLuaParameterSlot TextParam(std::string name, std::string v) {
    BxLuaParameterSlot s;
    s.name = std::move(name);
    s.type = BxLuaParameterType::String;
    s.stringValue = std::move(v);
    return s;
}

engine::AnimationEvent Event(std::string name, std::string text = {}, int n = 0) {
    engine::AnimationEvent e;
    e.functionName = std::move(name);
    e.stringParameter = std::move(text);
    e.intParameter = n;
    return e;
}

// The flags decide only some of the calls. "Awake" and the methods ending in "Base" arrive even
// with no flag set, while "Start", "OnEnable", "OnDisable" and "OnDestroy" need their own. The
// Base method runs first, except at destruction, where "OnDestroy" comes before "OnDestroyBase".
TEST_F(LuaComponentTest, LifeCycleReachesTheInstanceInOrderPerMethodFlags) {
    struct Case {
        const char* what;
        std::initializer_list<M> methods;
        Strings expected;
    };
    const Case cases[] = {
        {"every flag",
         {M::Start, M::Update, M::LateUpdate, M::FixedUpdate, M::LiteUpdate, M::OnEnable, M::OnDisable, M::OnDestroy},
         {"AwakeBase", "Awake", "OnEnableBase", "OnEnable", "Start", "OnDisableBase", "OnDisable", "OnEnableBase",
          "OnEnable", "OnDisableBase", "OnDisable", "OnDestroy", "OnDestroyBase"}},
        {"no flag",
         {},
         {"AwakeBase", "Awake", "OnEnableBase", "OnDisableBase", "OnEnableBase", "OnDisableBase", "OnDestroyBase"}},
        {"start and destroy only",
         {M::Start, M::OnDestroy},
         {"AwakeBase", "Awake", "OnEnableBase", "Start", "OnDisableBase", "OnEnableBase", "OnDisableBase",
          "OnDestroy", "OnDestroyBase"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The trace is a Lua table shared by all cases, so each one has to start from an empty
        // list.
        ClearTrace();
        BxLuaComponent* comp = MakeActive("Hero", "Traced", c.methods);
        eng.Step(0.02f);  // Start
        eng.Step(0.02f);  // Start runs once
        // Switching the component off and on adds one disable and one enable pair, and must not
        // bring a second "Awake" or "Start".
        comp->SetEnabled(false);
        comp->SetEnabled(true);
        // The component is still enabled, so destroying it gives another disable before the
        // destroy calls. The immediate form makes sure these are in the trace when it is read.
        engine::DestroyImmediate(comp->sceneObject());
        EXPECT_EQ(Trace(), c.expected);
    }
}

// The instance carries a boolean for each kind of frame call, taken from the component's method
// flags.
TEST_F(LuaComponentTest, FrameKeysFollowTheFlags) {
    struct Case {
        std::initializer_list<M> methods;
        bool update, late, fixed, lite;
    };
    const Case cases[] = {
        {{}, false, false, false, false},
        {{M::Update}, true, false, false, false},
        {{M::LateUpdate, M::LiteUpdate}, false, true, false, true},
        {{M::FixedUpdate, M::Update, M::LateUpdate, M::LiteUpdate}, true, true, true, true},
    };
    for (const auto& c : cases) {
        BxLuaComponent* comp = MakeActive("Hero", "Traced", c.methods);
        lua::LuaTable t = comp->GetLuaTable();
        ASSERT_TRUE(t.IsValid());
        // GetAs gives an optional, and an empty one does not equal false. The keys must therefore
        // be present with the value false, not merely missing, when a flag is off.
        EXPECT_EQ(t.GetAs<bool>("m_bUpdate"), c.update);
        EXPECT_EQ(t.GetAs<bool>("m_bLateUpdate"), c.late);
        EXPECT_EQ(t.GetAs<bool>("m_bFixedUpdate"), c.fixed);
        EXPECT_EQ(t.GetAs<bool>("m_bLiteUpdate"), c.lite);
        engine::DestroyImmediate(comp->sceneObject());
    }
}

// Binding is tried only when the component wakes up. A component that missed its chance, because
// the host was still initializing, stays unbound even after the host is ready and its class
// exists.
TEST(LuaComponentUnreadyHostTest, AComponentMadeBeforeTheHostIsReadyNeverBinds) {
    engine::Engine eng;
    BxLuaScriptMng host;
    testlua::AddShellClasses(host);
    host.InitializeLuaSvrAsync({});
    auto* o = engine::SceneObject::Create("Early");
    // The object is active, so the component wakes up right here, between the start of the
    // asynchronous initialization and its end.
    auto* comp = o->AddComponent<BxLuaComponent>();
    ASSERT_TRUE(eng.RunUntil([&] { return host.Initialized(); }, 100));
    // The class is loaded and named on the component afterwards, so the missing binding cannot be
    // put down to an unknown class.
    ASSERT_TRUE(host.LuaSvr()->DoString(testcomp::kTracedClass));
    comp->m_luaParameters.m_strLuaClassName = "Traced";
    // Toggling the component and stepping a frame go through the other life cycle calls, none of
    // which may bind it late.
    comp->SetEnabled(false);
    comp->SetEnabled(true);
    eng.Step(0.02f);
    BxLuaFunctionCache cache;
    EXPECT_FALSE(comp->GetLuaTable().IsValid());
    EXPECT_TRUE(comp->BridgeFunction("Awake", cache).IsNil());
    // On an unbound component this has to be harmless, as does the destruction that follows.
    comp->SetLuaParam(BX::ScriptValue(5));
    engine::DestroyImmediate(o);
    // The optional must hold a list and that list must be empty: the class was loaded, yet none of
    // its methods ran.
    EXPECT_EQ(host.LuaSvr()->GetAs<Strings>("trace"), Strings{});
}

TEST_F(LuaComponentTest, TheInstanceReceivesItsKeysSlotsAndParameter) {
    ASSERT_TRUE(Run(R"(
        Keyed = {}
        function Keyed.new() return {} end
        function Keyed_onSetParam(self) seenParam = self.__param end
    )"));
    auto* label = engine::SceneObject::Create("Label");
    auto* text = label->AddComponent<engine::Text>();
    // Make leaves the object inactive, so the slots can be filled first. Activating it is what
    // creates the instance and injects them; slots set afterwards would come too late.
    BxLuaComponent* comp = Make("Shop", "Keyed");
    // Both slots hold a plain Object handle, yet scripts get the real kind: the checks below read
    // one back as a Text and the other as a SceneObject.
    comp->m_componentSlots = {BxLuaComponentSlot{"label", engine::Handle<engine::Object>(text)},
                              BxLuaComponentSlot{"labelObject", engine::Handle<engine::Object>(label)}};
    comp->m_parameterSlots = {IntParam("level", 3)};
    comp->sceneObject()->SetActive(true);
    lua::LuaTable t = comp->GetLuaTable();
    ASSERT_TRUE(t.IsValid());
    // Publishes the instance as a global, so that both dotted paths such as "inst.this" and script
    // chunks can reach it.
    ASSERT_TRUE(lua().Set("inst", t));
    EXPECT_EQ(lua().GetAs<engine::Handle<BxLuaComponent>>("inst.this"), engine::Handle<BxLuaComponent>(comp));
    EXPECT_EQ(lua().GetAs<engine::Handle<engine::Transform>>("inst.transform"),
              engine::Handle<engine::Transform>(&comp->transform()));
    EXPECT_EQ(lua().GetAs<engine::Handle<engine::SceneObject>>("inst.sceneObject"),
              engine::Handle<engine::SceneObject>(comp->sceneObject()));
    EXPECT_EQ(lua().GetAs<engine::Handle<engine::Text>>("inst.label"), engine::Handle<engine::Text>(text));
    EXPECT_EQ(lua().GetAs<engine::Handle<engine::SceneObject>>("inst.labelObject"),
              engine::Handle<engine::SceneObject>(label));
    EXPECT_EQ(lua().GetAs<int>("inst.level"), 3);
    // "__param" is set before "onSetParam" runs.
    ASSERT_TRUE(Run("inst.onSetParam = Keyed_onSetParam"));
    // The script function copies self.__param when it is called, so "seenParam" would be nil if
    // the method ran before the key was written.
    comp->SetLuaParam(BX::ScriptValue("hello"));
    EXPECT_EQ(lua().GetAs<std::string>("seenParam"), "hello");
    EXPECT_EQ(lua().GetAs<std::string>("inst.__param"), "hello");
    ASSERT_TRUE(Run("assert(inst.this.sceneObject.name == 'Shop'); assert(inst.transform.sceneObject.name == 'Shop')"));
}

// The helper "describe" uses math.type to tell integers from floats, so an int slot gives
// "integer:7" and not "float:7.0". Vector parts are floats and print as "1.0"; a vector without z
// is described with two numbers.
TEST_F(LuaComponentTest, ParameterSlotsArriveAsTheirLuaTypes) {
    ASSERT_TRUE(Run(R"(
        Param = {}
        function Param.new() return {} end
        function describe(v)
          if type(v) == "number" then return math.type(v) .. ":" .. tostring(v) end
          if type(v) == "table" then return "vector:" .. v.x .. "," .. v.y .. (v.z and ("," .. v.z) or "") end
          return type(v) .. ":" .. tostring(v)
        end
    )"));
    struct Case {
        BxLuaParameterType type;
        std::string expected;
    };
    const Case cases[] = {
        {BxLuaParameterType::Int, "integer:7"},
        {BxLuaParameterType::Float, "float:2.5"},
        {BxLuaParameterType::Bool, "boolean:true"},
        {BxLuaParameterType::String, "string:hi"},
        {BxLuaParameterType::Vector2, "vector:1.0,2.0"},
        {BxLuaParameterType::Vector3, "vector:4.0,5.0,6.0"},
        {static_cast<BxLuaParameterType>(9), "nil:nil"},
    };
    // The last case uses a type value with no named enumerator, for which the key must stay nil
    // instead of taking one of the filled fields.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        BxLuaComponent* comp = Make("P", "Param");
        // Every value field is filled; only the one the type selects may arrive.
        comp->m_parameterSlots = {
            BxLuaParameterSlot{"p", c.type, 7, 2.5f, true, "hi", {1, 2}, {4, 5, 6}}};
        comp->sceneObject()->SetActive(true);
        // Replaces the instance of the previous round, which belongs to a component already
        // destroyed.
        ASSERT_TRUE(lua().Set("inst", comp->GetLuaTable()));
        ASSERT_TRUE(Run("got = describe(inst.p)"));
        EXPECT_EQ(lua().GetAs<std::string>("got"), c.expected);
        engine::DestroyImmediate(comp->sceneObject());
    }
}

// The metatable of "Strict" raises an error when the absent key "bad" is assigned and stores every
// other key with rawset. This makes a single injection fail inside Lua while the ones around it
// can succeed.
TEST_F(LuaComponentTest, BadSlotsAreLoggedAndTheOthersStillInjected) {
    ASSERT_TRUE(Run(R"(
        Strict = {}
        function Strict.new()
          return setmetatable({}, {__newindex = function(t, k, v)
            if k == "bad" then error("no bad keys here") end
            rawset(t, k, v)
          end})
        end
    )"));
    auto* gone = engine::SceneObject::Create("Gone");
    engine::Handle<engine::Object> goneHandle(gone);
    // Destroyed before the slot is filled, so the slot itself exists but its handle no longer
    // leads to an object.
    engine::DestroyImmediate(gone);
    auto* keep = engine::SceneObject::Create("Keep");
    BxLuaComponent* comp = Make("Panel", "Strict");
    // Each failing slot stands before a good one, so "keep" and "after" arrive only if the loops
    // go on after an empty slot, a dead handle and a Lua error.
    comp->m_componentSlots = {std::nullopt, BxLuaComponentSlot{"gone", goneHandle},
                              BxLuaComponentSlot{"bad", engine::Handle<engine::Object>(keep)},
                              BxLuaComponentSlot{"keep", engine::Handle<engine::Object>(keep)}};
    comp->m_parameterSlots = {std::nullopt, IntParam("bad", 1),
                              TextParam("after", "yes")};
    // Starts after the setup, so that only messages from the binding are counted.
    engine::LogCapture cap;
    comp->sceneObject()->SetActive(true);
    Strings errors = cap.Errors();
    // Two empty slots, one dead handle and two refused "bad" keys make five. The component slots
    // come first, then the parameter slots, each numbered from 0. The assertion also stops the
    // test before the indexing below if there are fewer.
    ASSERT_EQ(errors.size(), 5u);
    EXPECT_EQ(errors[0], "[BxLuaComponent] empty component slot 0 for Panel");
    EXPECT_EQ(errors[1], "[BxLuaComponent] null component 1 for Panel");
    EXPECT_NE(errors[2].find("no bad keys here"), std::string::npos) << errors[2];
    EXPECT_EQ(errors[3], "[BxLuaComponent] empty parameter slot 0 for Panel");
    EXPECT_NE(errors[4].find("no bad keys here"), std::string::npos) << errors[4];
    lua::LuaTable t = comp->GetLuaTable();
    EXPECT_TRUE(t.GetAs<engine::Handle<engine::SceneObject>>("keep").has_value());
    EXPECT_EQ(t.GetAs<std::string>("after"), "yes");
    EXPECT_TRUE(t.Get("gone").IsNil());
}

// A class is found by walking the dotted name through nested tables. Its instance then comes from
// "Instance" if there is one and otherwise from "new"; "Both" has the two and must give
// "instance".
TEST_F(LuaComponentTest, ClassesResolveByDottedNameInstanceFirstAndInherit) {
    ASSERT_TRUE(Run(R"(
        Game = {UI = {Panel = {}}}
        function Game.UI.Panel.new() return {kind = "panel"} end
        Both = {}
        function Both.Instance() return {kind = "instance"} end
        function Both.new() return {kind = "new"} end
        Shared = {}
        local one = {kind = "shared"}
        function Shared.Instance() return one end
        Base = {}
        Base.__index = Base
        function Base:OnEnableBase() trace[#trace + 1] = "base " .. self.kind end
        Derived = setmetatable({}, {__index = Base})
        Derived.__index = Derived
        function Derived.new() return setmetatable({kind = "derived"}, Derived) end
    )"));
    EXPECT_EQ(MakeActive("A", "Game.UI.Panel")->GetLuaTable().GetAs<std::string>("kind"), "panel");
    EXPECT_EQ(MakeActive("B", "Both")->GetLuaTable().GetAs<std::string>("kind"), "instance");
    // "Shared" returns the same table each time, so two components end up bound to one instance.
    // The second binding overwrites the injected keys, which is why "this" and "sceneObject" lead
    // to the second component.
    BxLuaComponent* first = MakeActive("First", "Shared");
    BxLuaComponent* second = MakeActive("Second", "Shared");
    ASSERT_TRUE(lua().Set("t1", first->GetLuaTable()));
    ASSERT_TRUE(lua().Set("t2", second->GetLuaTable()));
    ASSERT_TRUE(Run("same = rawequal(t1, t2); lastName = t1.sceneObject.name"));
    EXPECT_EQ(lua().GetAs<bool>("same"), true);
    EXPECT_EQ(lua().GetAs<std::string>("lastName"), "Second");
    EXPECT_EQ(lua().GetAs<engine::Handle<BxLuaComponent>>("t1.this"), engine::Handle<BxLuaComponent>(second));
    ClearTrace();
    // "OnEnableBase" is not in the instance or in "Derived" but two metatable steps away in
    // "Base". It is called with the instance as self, so the trace reads "base derived".
    MakeActive("D", "Derived");
    EXPECT_EQ(Trace(), Strings{"base derived"});
}

// Something present but of the wrong kind, or a constructor that throws, is logged. A name that
// leads nowhere, a class with no way to make an instance and a constructor returning nil leave the
// component unbound without a message.
TEST_F(LuaComponentTest, ClassFailuresAreLoggedWithTheClassName) {
    ASSERT_TRUE(Run(R"(
        NotTable = 5
        BadInstance = {Instance = 3}
        BadNew = {new = "x"}
        NumberInstance = {}
        function NumberInstance.new() return 4 end
        Throws = {}
        function Throws.new() error("boom in new") end
        NilInstance = {}
        function NilInstance.new() return nil end
        NoMaker = {}
        Nested = {Inner = 7}
    )"));
    struct Case {
        const char* className;
        const char* errorPart;  // nullptr: unbound with no message
    };
    const Case cases[] = {
        {"NotTable", "not a table"},      {"BadInstance", "not a function"}, {"BadNew", "not a function"},
        {"NumberInstance", "not a table"}, {"Throws", "boom in new"},         {"Missing", nullptr},
        {"NilInstance", nullptr},          {"NoMaker", nullptr},              {"Missing.Deeper", nullptr},
        {"Nested.Inner", "not a table"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        // Opened anew for each class, so the count below belongs to this case alone.
        engine::LogCapture cap;
        BxLuaComponent* comp = MakeActive("Obj", c.className);
        EXPECT_FALSE(comp->GetLuaTable().IsValid());
        Strings errors = cap.Errors();
        if (!c.errorPart) {
            EXPECT_TRUE(errors.empty());
            continue;
        }
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.errorPart), std::string::npos) << errors[0];
        // The class name must close the message. For "BadNew" the tail is 18 characters, a line
        // break, "ClassName: " and the name, and the last 18 characters of the message are
        // compared with it.
        const std::string tail = std::string("\nClassName: ") + c.className;
        EXPECT_EQ(errors[0].substr(errors[0].size() - tail.size()), tail);
    }
}

TEST_F(LuaComponentTest, AMissingClassNameUsesTheObjectsNameWithAWarning) {
    ASSERT_TRUE(Run("Lamp = {}; function Lamp.new() return {} end"));
    engine::LogCapture cap;
    BxLuaComponent* comp = MakeActive("Lamp", "");
    EXPECT_TRUE(comp->GetLuaTable().IsValid());
    // The object's name is used only for the lookup; it is not written back as the component's
    // class name.
    EXPECT_EQ(comp->GetLuaClassName(), "");
    EXPECT_EQ(cap.Warnings(), Strings{"You do not set lua class name, use SceneObject's name 'Lamp' instead!"});
}

TEST_F(LuaComponentTest, MissingMethodsAreLookedUpAgainAndFailingOnesEmptyTheirCache) {
    BxLuaComponent* comp = MakeActive("Hero", "Traced");
    ASSERT_TRUE(lua().Set("inst", comp->GetLuaTable()));
    // The cache belongs to the caller. A failed lookup leaves it empty, so a method added later is
    // found by the next call; a successful call fills it.
    BxLuaFunctionCache cache;
    EXPECT_TRUE(comp->BridgeFunction("Later", cache).IsNil());
    EXPECT_FALSE(cache.IsValid());
    ASSERT_TRUE(Run("function inst.Later(self, n) return n * 2 end"));
    EXPECT_EQ(*comp->BridgeFunction("Later", cache, 21).AsInt(), 42);
    EXPECT_TRUE(cache.IsValid());
    // A full cache is called without looking at the table again.
    ASSERT_TRUE(Run("function inst.Later(self, n) return 0 end"));
    // The result is still 21 * 2 = 42 although the method in the table now returns 0. Replacing a
    // method therefore has no effect on callers whose cache is already full.
    EXPECT_EQ(*comp->BridgeFunction("Later", cache, 21).AsInt(), 42);

    ASSERT_TRUE(Run("function inst.Fails(self) error('fails here') end"));
    // A call that raises an error gives nil, logs once and leaves the cache empty. Because of that
    // the next call looks the name up again and finds the corrected function.
    BxLuaFunctionCache failing;
    engine::LogCapture cap;
    EXPECT_TRUE(comp->BridgeFunction("Fails", failing).IsNil());
    ASSERT_EQ(cap.Errors().size(), 1u);
    EXPECT_NE(cap.Errors()[0].find("fails here"), std::string::npos);
    EXPECT_FALSE(failing.IsValid());
    ASSERT_TRUE(Run("function inst.Fails(self) return 'mended' end"));
    EXPECT_EQ(*comp->BridgeFunction("Fails", failing).AsString(), "mended");
}

// The instance is always the first argument, followed by the given values. In the form used by
// scripts, nil in second place means a lookup by name, while a function there is called instead,
// giving 99. A nil among the values still counts, so 1, nil, 3 are three.
TEST_F(LuaComponentTest, BridgeFunctionPassesTheInstanceThenTheValues) {
    BxLuaComponent* comp = MakeActive("Hero", "Traced");
    ASSERT_TRUE(lua().Set("inst", comp->GetLuaTable()));
    ASSERT_TRUE(Run(R"(
        function inst.Count(self, ...) assert(self == inst); return select("#", ...) end
        function inst.Join(self, a, b, c) return a .. b .. c end
    )"));
    // Each method has its own cache. A full cache is called without regard to the name, so sharing
    // one would make "Join" run the function of "Count".
    BxLuaFunctionCache count, join;
    EXPECT_EQ(*comp->BridgeFunction("Count", count).AsInt(), 0);
    EXPECT_EQ(*comp->BridgeFunction("Count", count, 1).AsInt(), 1);
    EXPECT_EQ(*comp->BridgeFunction("Count", count, 1, 2, 3).AsInt(), 3);
    // The 3 arrives as an integer; as a float it would be joined as "3.0".
    EXPECT_EQ(*comp->BridgeFunction("Join", join, "a", std::string("b"), 3).AsString(), "ab3");
    // The script-facing form: any values, the result as it is.
    ASSERT_TRUE(Run(R"(
        function inst.Pair(self, t) return {t.x, self == inst} end
        local r = inst.this:BridgeFunction("Pair", nil, {x = 9})
        assert(r[1] == 9 and r[2] == true)
        assert(inst.this:BridgeFunction("Count", nil) == 0)
        assert(inst.this:BridgeFunction("Count", nil, 1, nil, 3) == 3)
        assert(inst.this:BridgeFunction("Count", function(self, ...) return 99 end) == 99)
    )"));
}

// An error in the script's "Awake" does not undo the binding: it is logged once, and later calls
// such as "Start" still reach the instance.
TEST_F(LuaComponentTest, AnErrorInAwakeIsLoggedAndTheComponentStaysBound) {
    ASSERT_TRUE(Run(R"(
        Clumsy = {}
        Clumsy.__index = Clumsy
        function Clumsy.new() return setmetatable({}, Clumsy) end
        function Clumsy:Awake() error("awake went wrong") end
        function Clumsy:Start() trace[#trace + 1] = "Start" end
    )"));
    engine::LogCapture cap;
    BxLuaComponent* comp = MakeActive("C", "Clumsy", {M::Start});
    ASSERT_EQ(cap.Errors().size(), 1u);
    EXPECT_NE(cap.Errors()[0].find("awake went wrong"), std::string::npos);
    EXPECT_TRUE(comp->bound());
    eng.Step(0.02f);
    EXPECT_EQ(Trace(), Strings{"Start"});
}

TEST_F(LuaComponentTest, AfterDestructionNothingReachesTheInstance) {
    BxLuaComponent* comp = MakeActive("Hero", "Traced", {M::OnDestroy});
    engine::Handle<BxLuaComponent> handle(comp);
    ASSERT_TRUE(lua().Set("inst", comp->GetLuaTable()));
    ASSERT_TRUE(Run("function inst.Ping(self) trace[#trace + 1] = 'Ping' end"));
    // Destroying the component alone (its object lives on).
    engine::DestroyImmediate(static_cast<engine::Component*>(comp));
    // The handle follows the component, not its object, so it becomes empty although the object
    // lives on.
    EXPECT_EQ(handle.Get(), nullptr);
    // Keep a released component alive to look at it: a fresh one destroyed by its hook.
    BxLuaComponent* other = MakeActive("Other", "Traced");
    ASSERT_TRUE(lua().Set("inst2", other->GetLuaTable()));
    ASSERT_TRUE(Run("function inst2.Ping(self) trace[#trace + 1] = 'Ping' end"));
    // Removes the calls made by both components so far, leaving only what the hooks below add.
    ClearTrace();
    // Calling the hooks directly releases the Lua side while the C++ object stays allocated, so
    // its methods can still be called and looked at.
    other->OnDisable();
    other->OnDestroy();
    BxLuaFunctionCache cache;
    EXPECT_FALSE(other->GetLuaTable().IsValid());
    EXPECT_TRUE(other->BridgeFunction("Ping", cache).IsNil());
    other->SetLuaParam(BX::ScriptValue(1));
    other->OnAniEvent(Event("OnAniEvent"));
    // No flag was set for this component, so only the two Base methods appear. The bridge call,
    // the parameter and the animation event after them must add nothing.
    EXPECT_EQ(Trace(), (Strings{"OnDisableBase", "OnDestroyBase"}));
    EXPECT_TRUE(lua().Get("inst2.__param").IsNil());
}

// Lua globals can outlive the objects they refer to. Each later use must end as an ordinary Lua
// error that fails the chunk, not as access to freed memory.
TEST_F(LuaComponentTest, ScriptsKeepingInjectedObjectsGetALuaErrorAfterTheyAreGone) {
    BxLuaComponent* comp = MakeActive("Hero", "Traced");
    ASSERT_TRUE(lua().Set("inst", comp->GetLuaTable()));
    ASSERT_TRUE(Run("keptThis, keptTransform, keptObject = inst.this, inst.transform, inst.sceneObject"));
    engine::DestroyImmediate(comp->sceneObject());
    // Covers reading a property through each of the three kept objects, and calling a method on
    // the component.
    for (const char* use : {"return keptThis.enabled", "return keptTransform.localPosition",
                            "return keptObject.name", "return keptThis:GetLuaTable()"}) {
        SCOPED_TRACE(use);
        engine::LogCapture cap;
        EXPECT_FALSE(Run(use));
        ASSERT_EQ(cap.Errors().size(), 1u);
        EXPECT_NE(cap.Errors()[0].find("attempt to use a destroyed"), std::string::npos) << cap.Errors()[0];
    }
}

// Only the event named "OnAniEvent" is passed on. "NewEvent" stays out although the class has a
// method of that name, so the receiver on the C++ side decides, not the Lua table.
TEST_F(LuaComponentTest, AnimationEventsNamedOnAniEventReachTheInstance) {
    ASSERT_TRUE(Run(R"(
        Animated = {}
        Animated.__index = Animated
        function Animated.new() return setmetatable({}, Animated) end
        function Animated:OnAniEvent(e) trace[#trace + 1] = e.functionName .. ":" .. e.stringParameter .. ":" .. e.intParameter end
        function Animated:NewEvent(e) trace[#trace + 1] = "NewEvent reached Lua" end
    )"));
    BxLuaComponent* comp = MakeActive("Dancer", "Animated");
    engine::SendAnimationEvent(*comp->sceneObject(), Event("OnAniEvent", "step", 2));
    engine::SendAnimationEvent(*comp->sceneObject(), Event("NewEvent", "x"));
    engine::SendAnimationEvent(*comp->sceneObject(), Event("Other", "x"));
    // The single entry shows the event's name, text and number arriving as fields of the script's
    // argument.
    EXPECT_EQ(Trace(), Strings{"OnAniEvent:step:2"});
}

}  // namespace
