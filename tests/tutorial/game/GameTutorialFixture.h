/*
 * Gives each test a new engine, Lua state and scene, with the means to act as both the player and
 * the scripts. SetUp clears saved progress, builds the scene, defines the bridge table, binds
 * LuaFacade once that table exists, and then steps a frame so that the helper can attach itself.
 * Commands the helper passes to the scripts go through the facade into the Lua table, where Answer
 * prepares replies and TakeCalls reads what arrived. Player input enters through Tap. TearDown
 * resets the static state that would outlast the fixture object.
 */
#pragma once
// The game's tutorial scene for the tests, on a 1080 x 1920 screen under an overlay
// canvas "UICanvas" with an event system: a shop button at "UICanvas/ShopButton", the tutorial panel (a
// full-screen mask, one hint cell with two arrow anchors, the free hint target), two
// image popups above it, the pointing hand, and the game's helper on its own object.
// A real Lua state holds the bridge table: "CallScriptMethod" writes "<name> <param>"
// into `calls` and answers from `answers[name]`. The helper's 500 ms hold is recorded in
// `slept`, not slept.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Image.h"
#include "platform/engine/Localization.h"
#include "platform/engine/RichText.h"
#include "platform/lua/LuaState.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Raycasters.h"
#include "shell/lua/LuaFacade.h"
#include "tests/tutorial/TutorialFixture.h"
#include "tutorial/game/VarneloFtueHelper.h"
#include "tutorial/panels/FtuePanelView.h"

namespace gametest {

using namespace BX::FTUE;
using varnelo::FTUE::FtuePopupComponent;
using varnelo::FTUE::VarneloFtueHelper;
using engine::Vector2;

// A call is recorded before its answer is looked up, so one whose answer raises an error is still
// counted. An answer may be a plain value or a function of the parameter, and a name without an
// answer gives nil.
inline constexpr const char* kBridge = R"(
    calls = {}
    answers = {}
    LuaBridgeUtil = {
        CallScriptMethod = function(name, param)
            calls[#calls + 1] = name .. ' ' .. tostring(param)
            local a = answers[name]
            if type(a) == 'function' then return a(param) end
            return a
        end,
    }
)";

// The raw pointers refer to objects of the current engine's scene. A test that replaces `eng` has
// to call BuildScene again before it uses them.
class GameTutorialWorld : public ::testing::Test {
protected:
    // Members are destroyed in reverse order of declaration, so this one has to stay above `eng`.
    tuttest::TableLoader loader;  // outlives the engine
    std::unique_ptr<engine::Engine> eng = std::make_unique<engine::Engine>();
    std::unique_ptr<lua::LuaState> lua = std::make_unique<lua::LuaState>();
    // The length in milliseconds of every hold the helper asked for, oldest first.
    std::vector<int> slept;
    ui::EventSystem* events = nullptr;
    engine::SceneObject* canvas = nullptr;
    engine::SceneObject* shopButton = nullptr;
    VarneloFtueHelper* helper = nullptr;
    FtuePanelView* panel = nullptr;
    FTUEMask* mask = nullptr;
    HintCellView* cell = nullptr;
    FtuePopupComponent* popup = nullptr;
    FtuePopupComponent* popup2 = nullptr;
    engine::SceneObject* hand = nullptr;

    void SetUp() override {
        tuttest::Prefs::UseStorageFile("");
        // The deletion is flushed as well, so neither the live values nor the stored ones bring
        // progress over from an earlier test.
        tuttest::Prefs::DeleteAll();
        tuttest::Prefs::Save();
        FtueDataLoader::ResetForTests();
        // The id ends the preference keys (the end-to-end test reads its keys with "905"
        // appended), so it is set before any progress is read or written.
        FtueDataLoader::SetPlayerID(905);
        BX::ResourceManager::Instance()->SetLoader(&loader);
        // On this screen the boxes' centres and the points given to Tap are the same numbers:
        // (540, 960) is the middle for both.
        engine::render::Screen::SetResolution(1080, 1920);
        BuildScene();
        ASSERT_TRUE(lua->DoString(kBridge));
        varnelo::Lua::LuaFacade::Init();
        VarneloFtueHelper::SetSleeper([this](int ms) { slept.push_back(ms); });
        eng->Step(0);  // the helper attaches itself on its first frame
    }
    // The sleeper captures this fixture, so it must be dropped before the fixture goes, or a later
    // hold would write into a dead vector. The facade, the terms and the data loader are reached
    // through static calls and would carry over into the next test.
    void TearDown() override {
        VarneloFtueHelper::SetSleeper(nullptr);
        varnelo::Lua::LuaFacade::Clear();
        engine::Localization::Clear();
        FtueDataLoader::ResetForTests();
    }

    // The centre is set through SetPosition and not SetLocalPosition, so it is a place on the
    // screen however deep the parent lies: "Deep" at (740, 300) sits on the centre of its parent
    // "B" and is not shifted 740 from it.
    engine::SceneObject* Box(const std::string& name, Vector2 center, Vector2 size, engine::SceneObject* parent,
                             bool image = true) {
        auto* o = engine::SceneObject::Create(name, parent);
        o->AddComponent<engine::RectTransform>()->SetSizeDelta(size);
        o->transform().SetPosition({center.x, center.y, 0});
        if (image) o->AddComponent<engine::Image>();
        return o;
    }

    // The popup starts hidden, so a test that finds it active knows that the helper showed it.
    // Both popups have the same layout, with the OK button centred on (540, 700), the point the
    // tests tap.
    FtuePopupComponent* Popup(const std::string& name) {
        engine::SceneObject* o = Box(name, {540, 960}, {600, 800}, canvas, false);
        auto* p = o->AddComponent<FtuePopupComponent>();
        p->m_Image = Box("Image", {540, 1000}, {500, 500}, o, false)->AddComponent<engine::RawImage>();
        p->m_OkBtn = Box("Ok", {540, 700}, {200, 80}, o)->AddComponent<ui::Button>();
        p->m_TipText = Box("Tip", {540, 1300}, {500, 100}, o, false)->AddComponent<engine::RichText>();
        o->SetActive(false);
        return p;
    }

    void BuildScene() {
        events = engine::SceneObject::Create("EventSystem")->AddComponent<ui::EventSystem>();
        // Pointer events come from Tap, so the event system must not read the engine's own input
        // beside them.
        events->readsEngineInput = false;
        canvas = engine::SceneObject::Create("UICanvas");
        canvas->AddComponent<engine::RectTransform>();
        canvas->AddComponent<ui::Canvas>();
        canvas->AddComponent<ui::GraphicRaycaster>();
        engine::SceneObject* root = canvas;
        shopButton = Box("ShopButton", {540, 600}, {200, 100}, root);
        shopButton->AddComponent<ui::Button>();
        // The children get their index from the order of creation: A is 0 and B is 1. The hint
        // tests count on this, and on there being no child 2.
        Box("Slots", {540, 300}, {600, 100}, root, false);
        Box("A", {340, 300}, {100, 100}, root->transform().Find("Slots")->sceneObject());
        Box("B", {740, 300}, {100, 100}, root->transform().Find("Slots")->sceneObject());
        Box("Deep", {740, 300}, {50, 50}, root->transform().Find("Slots/B")->sceneObject());

        // Created after the shop button and before the popups, because sibling order decides what
        // lies on top: the mask covers the button, and the popups cover the mask.
        engine::SceneObject* panelObject = Box("FtuePanel", {540, 960}, {1080, 1920}, canvas, false);
        panel = panelObject->AddComponent<FtuePanelView>();
        mask = Box("FtueMask", {540, 960}, {1080, 1920}, panelObject, false)->AddComponent<FTUEMask>();
        panel->Mask = mask;
        engine::SceneObject* cellObject = Box("HintCell", {540, 960}, {10, 10}, panelObject, false);
        cell = cellObject->AddComponent<HintCellView>();
        cell->CurrentTransform = cellObject->GetComponent<engine::RectTransform>();
        cell->HintCell = Box("Frame", {540, 960}, {10, 10}, cellObject)->GetComponent<engine::RectTransform>();
        cell->HintArrow = Box("Arrow", {540, 960}, {10, 10}, cellObject, false)->GetComponent<engine::RectTransform>();
        engine::SceneObject* arrows = Box("ArrowPos", {540, 960}, {10, 10}, cellObject, false);
        // The order of the anchors matters: ArrowIndex 1 has to select "Down".
        Box("Up", {540, 1000}, {1, 1}, arrows, false);
        Box("Down", {540, 900}, {1, 1}, arrows, false);
        cell->ArrowPosObj = arrows;
        panel->curHintCell = cell;
        panel->HintCellArr.emplace_back(cell);
        panel->HintTarget = Box("HintTarget", {540, 960}, {0, 0}, panelObject, false)->GetComponent<engine::RectTransform>();
        popup = Popup("Popup");
        popup2 = Popup("Popup2");
        hand = Box("GuideHand", {0, 0}, {50, 50}, canvas);
        hand->SetActive(false);
        panelObject->SetActive(false);

        helper = engine::SceneObject::Create("FtueHelper")->AddComponent<VarneloFtueHelper>();
        helper->m_Popup = popup;
        helper->m_Popup2 = popup2;
        helper->guideHand = hand;
        helper->SetCurrentFtuePanel(panel);
    }

    FtueManager& manager() { return *FtueManager::Instance(); }
    std::vector<std::string> Calls() { return lua->GetAs<std::vector<std::string>>("calls").value_or(std::vector<std::string>{}); }
    // The calls since the last Take.
    std::vector<std::string> TakeCalls() {
        // Copied before the list is emptied. The bridge function looks up the global `calls` every
        // time it runs, so a new table is enough and nothing needs binding again.
        auto out = Calls();
        EXPECT_TRUE(lua->DoString("calls = {}"));
        return out;
    }
    // The value is pasted in as Lua source, so a text needs quotes of its own ('not a vector'),
    // while nil, a table or a function goes in as it is.
    void Answer(const std::string& name, const std::string& luaValue) {
        ASSERT_TRUE(lua->DoString("answers['" + name + "'] = " + luaValue));
    }
    // A finger's press and release at a screen point.
    void Tap(Vector2 p) {
        events->PointerDown(0, p);
        events->PointerUp(0, p);
    }
    // Takes the parents into account: a mask whose own flag is on still counts as not shown while
    // its panel is hidden.
    bool MaskShown() { return mask->sceneObject()->activeInHierarchy(); }
};

}  // namespace gametest
