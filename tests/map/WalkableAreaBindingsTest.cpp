// The walkable areas from Lua: a script pushes its area tables and doors as the map
// scripts do, refreshes the door paths and asks for routes.
#include "map/WalkableAreaBindings.h"

#include <gtest/gtest.h>

#include <string>

#include "map/MapPosKey.h"
#include "map/WalkableTileDataManager.h"
#include "platform/engine/Log.h"
#include "platform/lua/LuaState.h"
#include "shell/lua/BxLuaScriptMng.h"
#include "tests/shell/lua/LuaHostFixture.h"

namespace {

class WalkableAreaBindingsTest : public ::testing::Test {
protected:
    lua::LuaState s;
    void SetUp() override {
        BX::Map::RegisterWalkableAreaClasses(s);
        // Cells as text, for comparing routes: "x,y x,y ...", or "nil".
        ASSERT_TRUE(s.DoString(R"(
            function cells(path)
                if path == nil then return "nil" end
                local out = {}
                for i, c in ipairs(path) do out[i] = string.format("%d,%d", c.x, c.y) end
                return table.concat(out, " ")
            end
            function key(x, y) return x + y * 100000 end
        )"));
    }
    std::string Run(const std::string& code) {
        EXPECT_TRUE(s.DoString(code)) << code;
        return s.GetAs<std::string>("result").value_or("<none>");
    }
};

}  // namespace

// Two areas in a row, a door each way: the route is the head in area 41 to its door and
// the tail in area 42 from its door on; furniture and museum routes, and the misses.
TEST_F(WalkableAreaBindingsTest, AScriptPushesAreasAndDoorsAndGetsRoutes) {
    const std::string set = Run(R"(
        local m = WalkableTileDataManager.Instance
        assert(m == WalkableTileDataManager.Instance)
        m:JumpMap(42)
        local a, b = {}, {}
        for x = 0, 2 do a[key(x, 0)] = 1 end
        for x = 3, 6 do for y = 0, 1 do b[key(x, y)] = 1 end end
        b[key(6, 1)] = 0                         -- the furniture's corner: in the area, blocked
        m:SetWalkableAreaDicValueByAreaID({[41] = a, [42] = b})
        m:CleatWalkableAreaTransportPointList()
        m:SetWalkableAreaTransportPointList(41, 42, 2, 0)
        m:SetWalkableAreaTransportPointList(42, 41, 3, 0)
        m:RefreshMapWalkableConnnection()
        result = m:GetAreaID({x = 1, y = 0}) .. " " .. m:GetAreaID({x = 5, y = 1}) .. " " .. m:GetAreaID({x = 9, y = 9})
    )");
    EXPECT_EQ(set, "41 42 0");
    EXPECT_EQ(Run("result = cells(WalkableTileDataManager.Instance:GetPath({x = 0, y = 0}, {x = 5, y = 0}))"),
              "0,0 1,0 2,0 3,0 4,0 5,0");
    EXPECT_EQ(Run("result = cells(WalkableTileDataManager.Instance:GetPath({x = 5, y = 0}, {x = 0, y = 0}))"),
              "5,0 4,0 3,0 2,0 1,0 0,0");
    const std::string toFurniture =
        Run("result = cells(WalkableTileDataManager.Instance:FindPathFromTileToFurniture({x = 0, y = 0}, "
            "{x = 6, y = 1}, {x = 1, y = 1}))");
    EXPECT_EQ(toFurniture.rfind("0,0 1,0 2,0 3,0", 0), 0u) << toFurniture;
    EXPECT_EQ(Run("result = cells(WalkableTileDataManager.Instance:GetPath({x = 0, y = 0}, {x = 9, y = 9}))"), "nil")
        << "no route into no area";
    EXPECT_EQ(Run("result = cells(WalkableTileDataManager.Instance:GetMuseumPath({x = 0, y = 0}, {x = 1, y = 0}))"), "nil");

    // A cell changed from Lua, then the area refreshed: the route goes round it (no
    // corner is cut past the blocked cell).
    EXPECT_EQ(Run(R"(
        local m = WalkableTileDataManager.Instance
        m:SetWalkableAreaDicValue(4, 0, key(4, 0), 0)
        m:RefreshMapWalkableConnnectionInArea(42)
        result = cells(m:GetPath({x = 0, y = 0}, {x = 5, y = 0}))
    )"),
              "0,0 1,0 2,0 3,0 3,1 4,1 5,1 5,0");
}

TEST_F(WalkableAreaBindingsTest, EntriesThatAreNotNumbersAreSkippedAndBadArgumentsRaise) {
    engine::LogCapture cap;
    Run(R"(
        local m = WalkableTileDataManager.Instance
        m:JumpMap(60)                            -- a new map: no area tables
        m:SetWalkableAreaDicValueByAreaID({[51] = {[key(0, 0)] = 1, [key(1, 0)] = "one", [key(2, 0)] = {}},
                                           shop = {[key(3, 0)] = 1}, [52] = "no cells"})
        result = m:GetAreaID({x = 0, y = 0}) .. " " .. m:GetAreaID({x = 1, y = 0}) .. " " .. m:GetAreaID({x = 3, y = 0})
    )");
    EXPECT_EQ(s.GetAs<std::string>("result"), "51 0 0");
    EXPECT_EQ(cap.Warnings().size(), 3u) << "two cells and one area id";
    const std::vector<int32_t> ids = BX::Map::WalkableTileDataManager::Instance().AreaIds();
    EXPECT_NE(std::find(ids.begin(), ids.end(), 52), ids.end()) << "an area without a cell table is still made";

    s.Set("code", std::string("WalkableTileDataManager.Instance:GetPath(5, {x = 1, y = 1})"));
    ASSERT_TRUE(s.DoString("ok, err = pcall(load(code))"));
    EXPECT_EQ(s.GetAs<bool>("ok"), false);
    EXPECT_NE(s.GetAs<std::string>("err").value_or("").find("bad argument #1"), std::string::npos)
        << s.GetAs<std::string>("err").value_or("");
}

// What the client does: the bindings join the Lua host's bind list before its set-up,
// and the main script finds the class from its first line.
TEST(WalkableAreaBindingsHostTest, TheMainScriptReachesTheManagerOnceTheHostIsSetUp) {
    engine::Engine eng;
    testlua::ScriptFiles files;
    files.files["Lua/main.txt"] = R"(
        local m = WalkableTileDataManager.Instance
        m:JumpMap(1)
        m:SetWalkableAreaDicValueByAreaID({[1] = {[0] = 1, [1] = 1}})
        route = #m:GetPath({x = 0, y = 0}, {x = 1, y = 0})
        function Update() end function LateUpdate() end function FixedUpdate() end function LiteUpdate() end
    )";
    BxLuaScriptMng::SetScriptSource(files.Source());
    BX::Map::InstallWalkableAreaBindings();
    BxLuaScriptMng* host = BxLuaScriptMng::Instance();
    ASSERT_TRUE(testlua::RunToInitialized(eng, *host));
    host->InitializeBxLuaScriptMng();
    EXPECT_EQ(host->LuaSvr()->GetAs<int>("route"), 2);
    BxLuaScriptMng::DestroyInstance();
}
