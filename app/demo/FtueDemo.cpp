/*
 * Builds the tutorial's objects by hand at the map state and starts the tutorial on them for a new
 * player. The map-state callback creates the scene and the helper, clears the stored progress, and
 * only then gives the helper to FtueManager and starts it. From then on the helper prints and
 * counts the named actions, while a watcher compares the current section with the last one seen to
 * report completed ones. The callbacks share one FtueDemo, which their captured shared pointers
 * keep alive.
 */
#include "app/demo/FtueDemo.h"

#include <memory>
#include <string>

#include "app/ClientHost.h"
#include "app/ClientSummary.h"
#include "app/ClientView.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/PlayerPreferences.h"
#include "platform/engine/RichText.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Raycasters.h"
#include "tutorial/data/FtueDataLoader.h"
#include "tutorial/game/VarneloFtueHelper.h"
#include "tutorial/manager/FtueManager.h"
#include "tutorial/panels/FtuePanelView.h"

namespace {

using BX::FTUE::FtueManager;
using engine::SceneObject;
using engine::Vector2;

constexpr int kDemoPlayer = 1;

// The helper of the demo: the game's, printing every command as it runs.
class PrintingFtueHelper final : public varnelo::FTUE::VarneloFtueHelper {
public:
    std::function<void(const std::string&)> print;
    int actions = 0;

    // Prints before passing the action on, so the line names the section and action that were
    // current before the action could change them. Actions without a name still run, but are
    // neither printed nor counted.
    void DoAction(const BX::FTUE::ActionTrigger& action, float preDelayTime) override {
        if (print && !action.Name.empty()) {
            FtueManager* m = FtueManager::Existing();
            std::string where = m && m->CurrentSection
                                    ? m->CurrentSection->Name + " " + std::to_string(m->CurrentSection->CurrentAction->ID) + " "
                                    : std::string();
            print(where + action.Name + (action.Param.empty() ? "" : " " + action.Param));
            ++actions;
        }
        VarneloFtueHelper::DoAction(action, preDelayTime);
    }
};

struct FtueDemo {
    // A handle, since the helper belongs to the scene and can be destroyed while the view and the
    // summary still use this struct.
    engine::Handle<PrintingFtueHelper> helper;
    std::string lastSection;
    int actions = 0;
};

// Makes one rectangle of the tutorial's scene. Pass false for image when the object is a mere
// container or gets a graphic of its own, such as RawImage or RichText.
SceneObject* Box(const std::string& name, Vector2 center, Vector2 size, SceneObject* parent, bool image = true) {
    SceneObject* o = SceneObject::Create(name, parent);
    o->AddComponent<engine::RectTransform>()->SetSizeDelta(size);
    o->transform().SetPosition({center.x, center.y, 0});
    if (image) o->AddComponent<engine::Image>();
    return o;
}

// The tutorial's objects, on top of the map scene's canvas (whose "UICanvas/ShopButton"
// the Intro's hint frames).
PrintingFtueHelper* BuildTutorialScene() {
    // Reuses the scene's canvas when there is one; the raycaster on a newly made canvas is what
    // lets its buttons receive presses.
    SceneObject* canvas = engine::Engine::Current().Find("UICanvas");
    if (!canvas) {
        canvas = SceneObject::Create("UICanvas");
        canvas->AddComponent<engine::RectTransform>();
        canvas->AddComponent<ui::Canvas>();
        canvas->AddComponent<ui::GraphicRaycaster>();
    }

    SceneObject* panelObject = Box("FtuePanel", {540, 960}, {1080, 1920}, canvas, false);
    auto* panel = panelObject->AddComponent<BX::FTUE::FtuePanelView>();
    panel->Mask = Box("FtueMask", {540, 960}, {1080, 1920}, panelObject, false)->AddComponent<BX::FTUE::FTUEMask>();
    SceneObject* cellObject = Box("HintCell", {540, 960}, {10, 10}, panelObject, false);
    auto* cell = cellObject->AddComponent<BX::FTUE::HintCellView>();
    cell->CurrentTransform = cellObject->GetComponent<engine::RectTransform>();
    cell->HintCell = Box("Frame", {540, 960}, {10, 10}, cellObject)->GetComponent<engine::RectTransform>();
    cell->HintArrow = Box("Arrow", {540, 960}, {10, 10}, cellObject)->GetComponent<engine::RectTransform>();
    // The arrow positions are children of one object; the single one here, "Above", lies 40 units
    // over the cell's centre (1000 against 960).
    SceneObject* arrows = Box("ArrowPos", {540, 960}, {10, 10}, cellObject, false);
    Box("Above", {540, 1000}, {1, 1}, arrows, false);
    cell->ArrowPosObj = arrows;
    panel->curHintCell = cell;
    panel->HintCellArr.emplace_back(cell);
    panel->HintTarget = Box("HintTarget", {540, 960}, {0, 0}, panelObject, false)->GetComponent<engine::RectTransform>();
    panelObject->SetActive(false);

    // Child centres are given in the same coordinates as the parent's, not relative to it. The
    // popup spans 560 to 1360 in height, and its parts stack inside: button 660 to 740, image 750
    // to 1250, tip 1250 to 1350.
    SceneObject* popupObject = Box("WelcomePopup", {540, 960}, {600, 800}, canvas, false);
    auto* popup = popupObject->AddComponent<varnelo::FTUE::FtuePopupComponent>();
    popup->m_Image = Box("Image", {540, 1000}, {500, 500}, popupObject, false)->AddComponent<engine::RawImage>();
    popup->m_OkBtn = Box("Ok", {540, 700}, {200, 80}, popupObject)->AddComponent<ui::Button>();
    popup->m_TipText = Box("Tip", {540, 1300}, {500, 100}, popupObject, false)->AddComponent<engine::RichText>();
    popupObject->SetActive(false);
    SceneObject* hand = Box("GuideHand", {0, 0}, {50, 50}, canvas);
    hand->SetActive(false);

    auto* helper = SceneObject::Create("FtueHelper")->AddComponent<PrintingFtueHelper>();
    helper->m_Popup = popup;
    helper->guideHand = hand;
    helper->SetCurrentFtuePanel(panel);
    return helper;
}

}  // namespace

void AttachFtueDemo(ClientHost& host) {
    auto demo = std::make_shared<FtueDemo>();
    host.AtMapState([demo](ClientHost& h) {
        PrintingFtueHelper* helper = BuildTutorialScene();
        ClientView* view = &h.view();
        // The lambda holds a plain pointer, so the view has to outlive the helper's last action.
        helper->print = [view](const std::string& line) { view->Print("ftue", line); };
        demo->helper = helper;
        // The scripts name the player once they know it; the demo plays as a new player 1
        // every run, so its tutorial starts over (the data folder outlives runs).
        BX::FTUE::FtueDataLoader::SetPlayerID(kDemoPlayer);
        // The deletion comes before InitData, so nothing saved under these three tags remains when
        // the manager starts.
        for (const char* key : {FtueManager::TOTAL_FTUE_SECTION_TAG, FtueManager::NOT_RECORDED_FTUE_SECTION_TAG,
                                FtueManager::TOTAL_FTUE_ACTION_TAG})
            engine::PlayerPreferences::DeleteKey(BX::FTUE::FtueDataLoader::GetPlayerSavedKey(key));
        FtueManager* manager = FtueManager::Instance();
        // The helper is in place before the manager is started, so the first actions already go
        // through it.
        manager->SetFtueHelper(helper);
        manager->InitData(true, -1);
        manager->CheckFirstFtue(true);
    });
    host.view().Watch([demo](ClientView& v) {
        FtueManager* manager = FtueManager::Existing();
        const std::string section = manager && manager->CurrentSection ? manager->CurrentSection->Name : "";
        // A section counts as complete when the current one changes. Going from no section to
        // "Intro" prints nothing, and going from "Intro" to another section or to none prints
        // "Intro complete".
        if (section != demo->lastSection && !demo->lastSection.empty()) v.Print("ftue", demo->lastSection + " complete");
        demo->lastSection = section;
    });
    host.AddSummarySource([demo](ClientSummary& s) {
        // Once the helper is destroyed the handle gives null, and the last copied count stands.
        if (PrintingFtueHelper* helper = demo->helper.Get()) demo->actions = helper->actions;
        s.Count("tutorial action(s) run", demo->actions);
    });
}
