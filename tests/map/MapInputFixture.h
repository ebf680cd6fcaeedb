#pragma once
// A world for the map's input tests: an engine on the driven clock, a screen of a given
// size, and a Lua state whose bridge table "LuaBridgeUtil" records every call the map
// makes ("OnMapClick 1.250 -3.000", numbers with three decimals), bound through the
// real facade. UI rectangles can be put on the screen: an event system (which reads the
// engine's touches) and an overlay canvas with a graphic ray caster, made on first need.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Input.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Screen.h"
#include "platform/lua/LuaState.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Raycasters.h"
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
        engine::Screen::SetResolution(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
    }

    // The bridge calls so far, and forgets them.
    std::vector<std::string> TakeCalls() {
        auto out = lua->GetAs<std::vector<std::string>>("calls").value_or(std::vector<std::string>{});
        EXPECT_TRUE(lua->DoString("calls = {}"));
        return out;
    }

    // The event system, made on first need.
    ui::EventSystem* Events() {
        if (!events_) events_ = engine::SceneObject::Create("EventSystem")->AddComponent<ui::EventSystem>();
        return events_.Get();
    }
    // A UI image on the layer over the screen rectangle [x0, x1) x [y0, y1), on an overlay
    // canvas (made on first need, in pixel space).
    engine::SceneObject* PutUiAt(float x0, float y0, float x1, float y1, int layer) {
        Events();
        if (!canvas_) {
            engine::SceneObject* c = engine::SceneObject::Create("Canvas");
            c->AddComponent<engine::RectTransform>();
            canvas_ = c->AddComponent<ui::Canvas>();
            c->AddComponent<ui::GraphicRaycaster>();
            ui::Canvas::ForceUpdateCanvases();
        }
        engine::SceneObject* o = engine::SceneObject::Create("Ui", canvas_->sceneObject());
        o->SetLayer(layer);
        o->AddComponent<engine::RectTransform>()->SetSizeDelta({x1 - x0, y1 - y0});
        o->transform().SetPosition({(x0 + x1) / 2, (y0 + y1) / 2, 0});
        o->AddComponent<engine::Image>();
        return o;
    }

    void Frame(float dt = kFrame) { eng.Step(dt); }
    void Frames(int n, float dt = kFrame) { eng.RunFrames(n, dt); }

    engine::Engine eng;
    std::unique_ptr<lua::LuaState> lua = std::make_unique<lua::LuaState>();

private:
    engine::Handle<ui::EventSystem> events_;
    engine::Handle<ui::Canvas> canvas_;
};

}  // namespace maptest
