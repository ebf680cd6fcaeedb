#include "app/demo/FtueDemo.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/ClientHost.h"
#include "app/ClientSummary.h"
#include "app/ClientView.h"
#include "content/csv/CSVTokenizer.h"
#include "content/resources/ResourceManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/PlayerPreferences.h"
#include "platform/engine/RichText.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Raycasters.h"
#include "tutorial/data/FtueDataLoader.h"
#include "tutorial/game/VarneloFtueHelper.h"
#include "tutorial/manager/FtueManager.h"
#include "tutorial/panels/FtuePanelView.h"

namespace {

using BX::FTUE::FtueManager;
using engine::SceneObject;
using engine::Vector2;

constexpr const char* kTapScript = "Ftue/Demo/intro_taps.csv";
constexpr int kDemoPlayer = 1;

struct Tap {
    float at = 0;
    Vector2 screen;
};

// The helper of the demo: the game's, printing every command as it runs.
class PrintingFtueHelper final : public varnelo::FTUE::VarneloFtueHelper {
public:
    std::function<void(const std::string&)> print;
    int actions = 0;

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
    engine::Handle<PrintingFtueHelper> helper;
    engine::Handle<ui::EventSystem> events;
    std::vector<Tap> taps;
    size_t nextTap = 0;
    float startedAt = -1;
    std::string lastSection;
    int actions = 0;
};

SceneObject* Box(const std::string& name, Vector2 center, Vector2 size, SceneObject* parent, bool image = true) {
    SceneObject* o = SceneObject::Create(name, parent);
    o->AddComponent<engine::RectTransform>()->SetSizeDelta(size);
    o->transform().SetPosition({center.x, center.y, 0});
    if (image) o->AddComponent<engine::Image>();
    return o;
}

std::vector<Tap> ReadTaps() {
    std::vector<Tap> taps;
    BX::ResourceManager* rm = BX::ResourceManager::Instance();
    auto text = rm ? rm->LoadEncryptText(kTapScript) : std::nullopt;
    if (!text) return taps;
    std::istringstream lines(*text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cells;
        std::istringstream row(line);
        for (std::string cell; std::getline(row, cell, ',');) cells.push_back(cell);
        if (cells.size() < 3) continue;
        taps.push_back({BX::CSV::ToFloat(cells[0]), {BX::CSV::ToFloat(cells[1]), BX::CSV::ToFloat(cells[2])}});
    }
    return taps;
}

// The tutorial scene of the demo: what its Intro and Shop sections point at.
PrintingFtueHelper* BuildTutorialScene() {
    ui::EventSystem* events = ui::EventSystem::current();
    if (!events) events = SceneObject::Create("EventSystem")->AddComponent<ui::EventSystem>();
    SceneObject* canvas = SceneObject::Create("UIRoot");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<ui::Canvas>();
    canvas->AddComponent<ui::GraphicRaycaster>();
    Box("ShopButton", {540, 600}, {200, 100}, canvas)->AddComponent<ui::Button>();

    SceneObject* panelObject = Box("FtuePanel", {540, 960}, {1080, 1920}, canvas, false);
    auto* panel = panelObject->AddComponent<BX::FTUE::FtuePanelView>();
    panel->Mask = Box("FtueMask", {540, 960}, {1080, 1920}, panelObject, false)->AddComponent<BX::FTUE::FTUEMask>();
    SceneObject* cellObject = Box("HintCell", {540, 960}, {10, 10}, panelObject, false);
    auto* cell = cellObject->AddComponent<BX::FTUE::HintCellView>();
    cell->CurrentTransform = cellObject->GetComponent<engine::RectTransform>();
    cell->HintCell = Box("Frame", {540, 960}, {10, 10}, cellObject)->GetComponent<engine::RectTransform>();
    cell->HintArrow = Box("Arrow", {540, 960}, {10, 10}, cellObject)->GetComponent<engine::RectTransform>();
    SceneObject* arrows = Box("ArrowPos", {540, 960}, {10, 10}, cellObject, false);
    Box("Above", {540, 1000}, {1, 1}, arrows, false);
    cell->ArrowPosObj = arrows;
    panel->curHintCell = cell;
    panel->HintCellArr.emplace_back(cell);
    panel->HintTarget = Box("HintTarget", {540, 960}, {0, 0}, panelObject, false)->GetComponent<engine::RectTransform>();
    panelObject->SetActive(false);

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
    host.view().Watch([demo](ClientView& v) {
        if (ClientHost::StateName() != "MapState") return;
        if (!demo->helper.Get() && demo->startedAt < 0) {
            PrintingFtueHelper* helper = BuildTutorialScene();
            helper->print = [&v](const std::string& line) { v.Print("ftue", line); };
            demo->helper = helper;
            demo->events = ui::EventSystem::current();
            demo->taps = ReadTaps();
            // The scripts name the player once they know it; the demo plays as a new player 1
            // every run, so its tutorial starts over (the data folder outlives runs).
            BX::FTUE::FtueDataLoader::SetPlayerID(kDemoPlayer);
            for (const char* key : {FtueManager::TOTAL_FTUE_SECTION_TAG, FtueManager::NOT_RECORDED_FTUE_SECTION_TAG,
                                    FtueManager::TOTAL_FTUE_ACTION_TAG})
                engine::PlayerPreferences::DeleteKey(BX::FTUE::FtueDataLoader::GetPlayerSavedKey(key));
            FtueManager* manager = FtueManager::Instance();
            manager->SetFtueHelper(helper);
            manager->InitData(true, -1);
            manager->CheckFirstFtue(true);
            demo->startedAt = engine::Time::time();
            return;
        }
        FtueManager* manager = FtueManager::Existing();
        const std::string section = manager && manager->CurrentSection ? manager->CurrentSection->Name : "";
        if (section != demo->lastSection && !demo->lastSection.empty()) v.Print("ftue", demo->lastSection + " complete");
        demo->lastSection = section;
        if (PrintingFtueHelper* helper = demo->helper.Get()) demo->actions = helper->actions;
        ui::EventSystem* events = demo->events.Get();
        while (events && demo->nextTap < demo->taps.size() &&
               engine::Time::time() - demo->startedAt >= demo->taps[demo->nextTap].at) {
            const Vector2 p = demo->taps[demo->nextTap++].screen;
            v.Print("ftue", "tap at (" + std::to_string(static_cast<int>(p.x)) + ", " +
                                std::to_string(static_cast<int>(p.y)) + ")");
            events->PointerDown(0, p);
            events->PointerUp(0, p);
        }
    });
    host.AddSummarySource([demo](ClientSummary& s) { s.Count("tutorial action(s) run", demo->actions); });
}
