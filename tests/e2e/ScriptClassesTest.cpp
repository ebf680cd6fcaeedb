// The classes scripts can reach in the application: one script checks every entry of the
// program's list from a fresh state after the set-up, and the rules of the list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ScriptClassList.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "shell/components/BxLuaComponent.h"
#include "shell/lua/BindCustom.h"
#include "shell/lua/BxLuaScriptMng.h"
#include "presentation/circularlist/CircularList.h"
#include "shell/ui/BXImage.h"

namespace {

// Owners of these classes had not landed when the list was filled: the script checks
// that exactly these are missing, so each one that lands must leave this list.
constexpr const char* kNotLanded = R"(
NOT_LANDED = {
}
)";

constexpr const char* kCheck = R"(
local function find(path)
    local t = _G
    for part in path:gmatch("[^.]+") do
        if type(t) ~= "table" then return nil end
        local ok, v = pcall(function() return t[part] end)
        if not ok then return nil end
        t = v
    end
    return t
end
local notLanded = {}
for _, n in ipairs(NOT_LANDED) do notLanded[n] = true end
local listed = {}
local bound, missing = 0, {}
for _, name in ipairs(LISTED) do
    listed[name] = true
    local cls = find(name)
    if notLanded[name] then
        assert(cls == nil, name .. " is bound now: take it off NOT_LANDED")
        missing[#missing + 1] = name
    else
        assert(type(cls) == "table", name .. " is not reachable")
        bound = bound + 1
    end
end
assert(#LISTED == 146, "the list has " .. #LISTED .. " entries")
for n in pairs(notLanded) do assert(listed[n], n .. " is not an entry of the list") end
print(string.format("[classes] %d of %d entries bound", bound, #LISTED))
print("[classes] NOT BOUND (owner not landed): " .. table.concat(missing, ", "))

-- The message carrier the list leaves out.
assert(type(BX.Buffer.ByteBuffer) == "table")
-- The facade: a name, no functions.
local facade = varnelo.Lua.LuaFacade
assert(type(facade) == "table")
for k, v in pairs(facade) do assert(type(v) ~= "function", "LuaFacade." .. tostring(k)) end
assert(facade.Call == nil and facade.Instance == nil)
-- The boot component, the host and its driver stay out of reach.
for _, n in ipairs({"GameMain", "BxLuaScriptMng", "BxGlobal", "varnelo.GameMain", "varnelo.BxGlobal",
                    "InfiniteScrollCellLuaBridge", "KeyDown", "Engine.UI.InfiniteScrollCellLuaBridge"}) do
    assert(find(n) == nil, n .. " is reachable")
    assert(not listed[n], n .. " is listed")
end
-- Enums as integers.
assert(BX.Network.MODE.AUTO == 2 and math.type(BX.Network.MODE.TCP) == "integer")
)";

// An image and a Lua-bound component on one object, for the base chain and weak handles.
constexpr const char* kChain = R"(
assert(image.SpriteName == "")         -- BXImageBase's member through BXImage
image:SetNativeSize()                  -- a method of the base
assert(image.MaskInUV2 == false)
assert(image.sceneObject.name == "Img") -- Engine.Component's member, two bases up
assert(comp:GetLuaTable() == nil)      -- BxLuaComponentBase's member; unbound: nothing
-- Overloads by argument count: 2, 3 or 5 arguments; 4 is a Lua error.
local f = function() end
assert(comp:BridgeFunction("Missing", f) == nil)
local ok, err = pcall(comp.BridgeFunction, comp, "Missing", f, 1, 2)
assert(not ok and tostring(err):find("BridgeFunction"), tostring(err))
)";

TEST(ScriptClassesTest, OneScriptChecksEveryEntryOfTheList) {
    engine::Engine eng;
    engine::LogCapture log;
    BxLuaScriptMng host;
    BX::App::InstallScriptClasses(host);
    host.InitializeLuaSvrAsync({});
    ASSERT_TRUE(eng.RunUntil([&] { return host.Initialized(); }, 2000));
    lua::LuaState& lua = *host.LuaSvr();
    std::vector<std::string> names;
    for (std::string_view n : BindCustom::ClassNames()) names.emplace_back(n);
    ASSERT_TRUE(lua.Set("LISTED", names));
    ASSERT_TRUE(lua.DoString(kNotLanded));
    EXPECT_TRUE(lua.DoString(kCheck));
    // Every missing registration was logged once when the list was made.
    EXPECT_EQ(BindCustom::Missing().size(), lua.GetAs<std::vector<std::string>>("NOT_LANDED")->size());
}

TEST(ScriptClassesTest, DerivedClassesAnswerTheirBasesAndDestroyedObjectsRaise) {
    engine::Engine eng;
    BxLuaScriptMng host;
    BX::App::InstallScriptClasses(host);
    host.InitializeLuaSvrAsync({});
    ASSERT_TRUE(eng.RunUntil([&] { return host.Initialized(); }, 2000));
    lua::LuaState& lua = *host.LuaSvr();
    auto* o = engine::SceneObject::Create("Img");
    ASSERT_TRUE(lua.Set("image", o->AddComponent<BX::UI::BXImage>()));
    ASSERT_TRUE(lua.Set("comp", o->AddComponent<BxLuaComponent>()));
    EXPECT_TRUE(lua.DoString(kChain));
    // Callbacks: a script function as an event's listener, called with the event's value.
    auto* box = o->AddComponent<BX::UI::ListBox>();
    ASSERT_TRUE(lua.Set("box", box));
    ASSERT_TRUE(lua.DoString("box.onBoxClick:AddListener(function(id) clicked = id end)"));
    box->contentID = 3;
    box->Click();
    EXPECT_EQ(lua.GetAs<int>("clicked").value_or(-1), 3);
    engine::Destroy(o);
    eng.Step(0.016f);
    EXPECT_TRUE(lua.DoString(R"(
        local ok, err = pcall(function() return image.SpriteName end)
        assert(not ok, "a destroyed image still answers")
        ok = pcall(comp.GetLuaTable, comp)
        assert(not ok, "a destroyed component still answers")
    )"));
}

}  // namespace
