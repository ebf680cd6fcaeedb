// The guarded table wrapper and the behaviour holder's forwardings.
#include "shell/components/BxLuaTable.h"

#include <gtest/gtest.h>

#include "shell/components/BxLuaBehaviourBase.h"
#include "shell/components/BxLuaSeldomComponent.h"
#include "tests/shell/components/LuaComponentFixture.h"

namespace {

using testcomp::LuaComponentTest;
using Strings = std::vector<std::string>;

using BxLuaTableTest = LuaComponentTest;

// Scripts build tables in the fixture's Lua state, C++ wraps them in BxLuaTable, and results are
// checked from both sides: through GetData and through Lua asserts on the same table. Errors
// raised in Lua are expected in the engine log rather than as C++ exceptions. The behaviour holder
// test runs in a fixed order, instance first, then messages, then a script reload, because it
// compares the function caches before and after the reload.
TEST_F(BxLuaTableTest, ReadsAndWritesByNameDottedKeyAndIndex) {
    ASSERT_TRUE(Run("t = {list = {}, inner = {deep = {}}, [2] = {}}"));
    BxLuaTable t(*lua().GetAs<lua::LuaTable>("t"));
    ASSERT_TRUE(t.Valid());
    t.SetData("name", std::string("shop"));
    // The key is walked part by part through the existing tables inner and deep, and the value is
    // stored in the last one.
    t.SetData("inner.deep.value", 5);
    t.SetData("", 1);  // an empty name writes nothing
    t.SetData(1, true);
    t.SetData(0, true);  // an index below 1 writes nothing
    // C++ index 0 lands at Lua index 1, so values[1] is read back as list[2] and t[2][2].
    const BX::ScriptValue values[] = {BX::ScriptValue(1), BX::ScriptValue("two")};
    t.SetData("list", values);
    t.SetData(2, values);
    t.SetData("absent", values);  // nil: nothing
    EXPECT_EQ(*t.GetData("name").AsString(), "shop");
    EXPECT_EQ(*t.GetData("inner.deep.value").AsInt(), 5);
    // inner.missing is nil, so the walk ends there with nil instead of indexing it.
    EXPECT_TRUE(t.GetData("inner.missing.value").IsNil());
    EXPECT_TRUE(t.GetData("").IsNil());
    EXPECT_EQ(*t.GetData(1).AsBool(), true);
    // A failing Lua assert makes Run return false, which is how these conditions reach the test.
    ASSERT_TRUE(Run("assert(t.list[1] == 1 and t.list[2] == 'two' and t[2][2] == 'two' and t.absent == nil)"));
    ASSERT_TRUE(Run("assert(t[''] == nil and t[0] == nil)"));
}

TEST_F(BxLuaTableTest, AWrongKindOrARaisingMetatableIsLoggedNotThrown) {
    // count is a raw field, so reading it does not consult __index; reading an absent key raises.
    ASSERT_TRUE(Run(R"(
        t = setmetatable({count = 3}, {__index = function(_, k) error("no key " .. k) end})
    )"));
    BxLuaTable t(*lua().GetAs<lua::LuaTable>("t"));
    const BX::ScriptValue values[] = {BX::ScriptValue(1)};
    struct Case {
        std::function<void()> op;
        const char* part;
    };
    // The third case fails while reading missing on the way to value, so even a write can run the
    // raising __index.
    const Case cases[] = {
        {[&] { t.SetData("count", values); }, "'count' is a number, not a table"},
        {[&] { (void)t.GetData("missing"); }, "no key missing"},
        {[&] { t.SetData("missing.value", 1); }, "no key missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        // A fresh capture for each case keeps the count at exactly one error per operation.
        engine::LogCapture cap;
        EXPECT_NO_THROW(c.op());
        ASSERT_EQ(cap.Errors().size(), 1u);
        EXPECT_NE(cap.Errors()[0].find(c.part), std::string::npos) << cap.Errors()[0];
    }
    // The refused array write left the number in place.
    EXPECT_EQ(*t.GetData("count").AsInt(), 3);
}

TEST_F(BxLuaTableTest, AReleasedOrClosedTableIsNotValid) {
    ASSERT_TRUE(Run("t = {}"));
    BxLuaTable t(*lua().GetAs<lua::LuaTable>("t"));
    // Both wrappers refer to one Lua table, so releasing the first must not invalidate the second.
    BxLuaTable other(*lua().GetAs<lua::LuaTable>("t"));
    t.Release();
    EXPECT_FALSE(t.Valid());
    EXPECT_FALSE(t.GetChunk().IsValid());
    BxLuaFunctionCache cache;
    // Calling through a released wrapper gives nil.
    EXPECT_TRUE(t.CallMethod(cache, "x").IsNil());
    {
        lua::LuaState second;  // not the main state: its tables are not valid here
        ASSERT_TRUE(second.DoString("u = {}"));
        // The wrapper is a temporary, gone before its state closes at the end of the block.
        EXPECT_FALSE(BxLuaTable(*second.GetAs<lua::LuaTable>("u")).Valid());
    }
    EXPECT_TRUE(other.Valid());
}

TEST_F(BxLuaTableTest, TheBehaviourHolderForwardsMessagesAndDoFileForgetsTheCommonOnes) {
    ASSERT_TRUE(Run(R"(
        Fwd = {}
        Fwd.__index = Fwd
        function Fwd.new() return setmetatable({}, Fwd) end
        function Fwd:OnApplicationFocus(f) trace[#trace + 1] = "focus " .. tostring(f) end
        function Fwd:OnAnimatorIK(layer) trace[#trace + 1] = "ik " .. math.type(layer) .. " " .. layer end
        function Fwd:Update() trace[#trace + 1] = "update" end
    )"));
    BxLuaBehaviourBase b;
    EXPECT_FALSE(b.CreateClassInstance(""));
    ASSERT_TRUE(b.CreateClassInstance("Fwd"));
    b.OnApplicationFocus(true);
    b.OnAnimatorIK(2);
    b.Update();
    b.OnBecameVisible();  // missing: nothing
    // math.type shows that the C++ int arrives as a Lua integer, not as 2.0.
    EXPECT_EQ(Trace(), (Strings{"focus true", "ik integer 2", "update"}));
    EXPECT_TRUE(b.MessageCache(BxLuaBehaviourBase::UPDATE).IsValid());
    EXPECT_TRUE(b.MessageCache(BxLuaBehaviourBase::ON_APPLICATION_FOCUS).IsValid());

    // The new script replaces Update in the class table, which the existing instance reaches
    // through __index. The source has to be set before DoFile can find it.
    files.files["Lua/reload.txt"] = "function Fwd:Update() trace[#trace + 1] = 'reloaded' end";
    BxLuaScriptMng::SetScriptSource(files.Source());
    EXPECT_FALSE(b.DoFile(""));
    ASSERT_TRUE(b.DoFile("reload"));
    // A kept cache entry would go on calling the old Update. The focus entry, by contrast,
    // survives the reload.
    EXPECT_FALSE(b.MessageCache(BxLuaBehaviourBase::UPDATE).IsValid());
    EXPECT_TRUE(b.MessageCache(BxLuaBehaviourBase::ON_APPLICATION_FOCUS).IsValid());
    ClearTrace();
    b.Update();
    EXPECT_EQ(Trace(), Strings{"reloaded"});
    engine::LogCapture cap;
    EXPECT_FALSE(b.DoFile("missing"));
    EXPECT_EQ(cap.Errors().size(), 1u);
    b.DestroyClassInstance();
    EXPECT_FALSE(b.GetChunk().IsValid());
    b.Update();  // nothing without an instance
}

TEST_F(BxLuaTableTest, TheSeldomBaseTakesABehaviourHolder) {
    auto* o = engine::SceneObject::Create("S");
    auto* base = o->AddComponent<BxLuaSeldomComponentBase>();
    EXPECT_FALSE(base->ready());
    // The base takes ownership of the holder.
    EXPECT_TRUE(base->Init(std::make_unique<BxLuaBehaviourBase>()));
    EXPECT_TRUE(base->ready());
    // Init returns true for a null holder too, so readiness has to be asked of ready(), not read
    // from Init's result.
    EXPECT_TRUE(base->Init(nullptr));
    EXPECT_FALSE(base->ready());
}

}  // namespace
