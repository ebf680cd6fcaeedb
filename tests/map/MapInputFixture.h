#pragma once
// A world for the map's input tests: an engine on the driven clock, a screen of a given
// size, and a Lua state whose bridge table "LuaBridgeUtil" records every call the map
// makes ("OnMapClick 1.250 -3.000", numbers with three decimals), bound through the
// real facade. A fake UI ray cast can put UI objects under screen rectangles.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "map/input/TutorialGate.h"
#include "map/input/UiHitTest.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Screen.h"
#include "platform/lua/LuaState.h"
#include "shell/lua/LuaFacade.h"

namespace maptest {

inline constexpr float kFrame = 1.0f / 30.0f;

class MapInputWorld : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Screen::SetResolution(1080, 1920);
        ASSERT_TRUE(lua->DoString(R"(
            calls = {}
            local function record(name)
                return function(...)
                    local parts = {name}
                    for i = 1, select('#', ...) do
                        local v = select(i, ...)
                        parts[#parts + 1] = type(v) == 'number' and string.format('%.3f', v) or tostring(v)
                    end
                    calls[#calls + 1] = table.concat(parts, ' ')
                end
            end
            LuaBridgeUtil = {}
            for _, name in ipairs({'OnMapPointDrag', 'OnMapClick', 'CallScriptMethod', 'OnFurnitureLongPress',
                                   'OnFurnitureArrangeClick', 'OnFurnitureClick'}) do
                LuaBridgeUtil[name] = record(name)
            end
        )"));
        varnelo::Lua::LuaFacade::Init();
    }
    void TearDown() override {
        varnelo::Lua::LuaFacade::Clear();
        BX::Map::UiHitTest::SetRaycaster({});
        BX::Map::TutorialGate::SetProbe({});
        engine::Screen::SetResolution(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
    }

    // The bridge calls so far, and forgets them.
    std::vector<std::string> TakeCalls() {
        auto out = lua->GetAs<std::vector<std::string>>("calls").value_or(std::vector<std::string>{});
        EXPECT_TRUE(lua->DoString("calls = {}"));
        return out;
    }

    // UI objects under screen rectangles, found by the fake ray cast.
    struct UiRect {
        float x0, y0, x1, y1;
        engine::Handle<engine::SceneObject> object;
    };
    void PutUiAt(float x0, float y0, float x1, float y1, int layer) {
        auto* o = engine::SceneObject::Create("Ui" + std::to_string(uiRects_.size()));
        o->SetLayer(layer);
        uiRects_.push_back({x0, y0, x1, y1, o});
        BX::Map::UiHitTest::SetRaycaster(
            [this](engine::Vector2 p, std::vector<engine::Handle<engine::SceneObject>>& hits) {
                for (const UiRect& r : uiRects_)
                    if (p.x >= r.x0 && p.x < r.x1 && p.y >= r.y0 && p.y < r.y1) hits.push_back(r.object);
            });
    }

    void Frame(float dt = kFrame) { eng.Step(dt); }
    void Frames(int n, float dt = kFrame) { eng.RunFrames(n, dt); }

    engine::Engine eng;
    std::unique_ptr<lua::LuaState> lua = std::make_unique<lua::LuaState>();

private:
    std::vector<UiRect> uiRects_;
};

}  // namespace maptest
