#pragma once
// A world for the recycling scroll list: the pool world (engine on the driven clock,
// template assets in memory, the scheduler tick), a 1080 x 1920 overlay canvas with an
// event system, and a list of 400 x 450 in its middle whose content stacks cells of 100
// along the axis. Cells come from the template "UI/Templates/Cell.template", whose
// RecordingCell writes every cell message it gets into `messages`.
#include <any>
#include <string>
#include <vector>

#include "platform/engine/Image.h"
#include "platform/engine/MethodMessage.h"
#include "platform/engine/ObjectTree.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Raycasters.h"
#include "platform/ui/UITypes.h"
#include "presentation/ui/InfiniteScroll.h"
#include "tests/content/pools/PoolFixture.h"

namespace scrolltest {

inline std::vector<std::string> messages;

// A cell that keeps the index or content it was given and logs the three messages.
class RecordingCell : public engine::Component, public engine::MessageReceiver {
public:
    int index = -1;
    std::string content;
    bool ReceiveMessage(std::string_view name, const std::any& value) override {
        if (name == "ScrollCellIndex") {
            index = std::any_cast<int>(value);
            messages.push_back("index " + std::to_string(index));
        } else if (name == "ScrollCellContent") {
            content = std::any_cast<std::string>(value);
            messages.push_back("content " + content);
        } else if (name == "ScrollCellReturn") {
            messages.push_back("return " + std::to_string(index));
        } else {
            return false;
        }
        return true;
    }
};

inline constexpr const char* kCellPath = "UI/Templates/Cell.template";

// A template source whose takes fail from some index on.
class FailingSource : public BX::UI::InfiniteScrollTemplateSource {
public:
    explicit FailingSource(int from) : InfiniteScrollTemplateSource("UI/Templates", "Cell.template", 0), from_(from) {}
    engine::SceneObject* GetObject(int index) override {
        return index >= from_ ? nullptr : InfiniteScrollTemplateSource::GetObject(index);
    }

private:
    int from_;
};

class ScrollWorld : public bxtest::PoolWorld {
protected:
    void SetUp() override {
        PoolWorld::SetUp();
        messages.clear();
        ui::RegisterUITypes();
        engine::ComponentTypes::Register("RecordingCell", [](engine::SceneObject& o, const nlohmann::json&) {
            return o.AddComponent<RecordingCell>();
        });
        AddTemplate(kCellPath, R"({"name": "Cell", "components": [
            {"type": "RectTransform", "sizeDelta": [400, 100]},
            {"type": "LayoutElement", "preferredWidth": 100, "preferredHeight": 100},
            {"type": "RecordingCell"}]})");
        engine::render::Screen::SetResolution(1080, 1920);
        events = engine::SceneObject::Create("EventSystem")->AddComponent<ui::EventSystem>();
        events->readsEngineInput = false;
        canvas = engine::SceneObject::Create("Canvas");
        canvas->AddComponent<engine::RectTransform>();
        canvas->AddComponent<ui::Canvas>();
        canvas->AddComponent<ui::GraphicRaycaster>();
    }

    // A list of `total` items; vertical unless told otherwise. The content is anchored to
    // the view's start edge (top, left) and sized by its layout.
    template <class List = BX::UI::InfiniteVerticalScroll>
    List* MakeList(int total, int columns = 0) {
        const bool vertical = std::is_same_v<List, BX::UI::InfiniteVerticalScroll>;
        view = engine::SceneObject::Create("List", canvas);
        auto* viewRect = view->AddComponent<engine::RectTransform>();
        viewRect->SetSizeDelta(vertical ? engine::Vector2{400, 450} : engine::Vector2{450, 400});
        view->AddComponent<engine::Image>();  // takes the presses
        auto* list = view->AddComponent<List>();
        list->horizontal = !vertical;
        list->vertical = vertical;
        engine::SceneObject* content = engine::SceneObject::Create("Content", view);
        auto* rect = content->AddComponent<engine::RectTransform>();
        rect->SetAnchorMin(vertical ? engine::Vector2{0, 1} : engine::Vector2{0, 0});
        rect->SetAnchorMax(vertical ? engine::Vector2{1, 1} : engine::Vector2{0, 1});
        rect->SetPivot(vertical ? engine::Vector2{0.5f, 1} : engine::Vector2{0, 0.5f});
        rect->SetSizeDelta({0, 0});
        auto* fitter = content->AddComponent<ui::ContentSizeFitter>();
        if (columns > 0) {
            auto* grid = content->AddComponent<ui::GridLayoutGroup>();
            grid->cellSize = {100, 100};
            grid->constraint = ui::GridLayoutGroup::Constraint::FixedColumnCount;
            grid->constraintCount = columns;
            fitter->verticalFit = ui::ContentSizeFitter::FitMode::PreferredSize;
        } else if (vertical) {
            auto* group = content->AddComponent<ui::VerticalLayoutGroup>();
            group->childForceExpandHeight = false;
            fitter->verticalFit = ui::ContentSizeFitter::FitMode::PreferredSize;
        } else {
            auto* group = content->AddComponent<ui::HorizontalLayoutGroup>();
            group->childForceExpandWidth = false;
            fitter->horizontalFit = ui::ContentSizeFitter::FitMode::PreferredSize;
        }
        list->content = rect;
        list->totalCount = total;
        list->templateSource = std::make_shared<BX::UI::InfiniteScrollTemplateSource>("UI/Templates", "Cell.template", 0);
        ui::Canvas::ForceUpdateCanvases();
        return list;
    }

    engine::RectTransform* Content(BX::UI::InfiniteScroll* list) { return list->content.Get(); }
    // The indices the held cells were given, in child order.
    std::vector<int> Held(BX::UI::InfiniteScroll* list) {
        std::vector<int> out;
        for (engine::Transform* t : list->content->transform().children())
            out.push_back(t->sceneObject()->GetComponent<RecordingCell>()->index);
        return out;
    }
    static std::vector<int> Range(int from, int to) {
        std::vector<int> out;
        for (int i = from; i < to; ++i) out.push_back(i);
        return out;
    }
    // A cell's box in the view's space.
    ui::Bounds CellBox(BX::UI::InfiniteScroll* list, size_t child) {
        auto* rect = list->content->transform().GetChild(child)->sceneObject()->GetComponent<engine::RectTransform>();
        const ui::Corners c = ui::RectTransformUtility::CornersIn(*rect, view->transform());
        ui::Bounds b(c[0], {});
        for (const auto& p : c) b.Encapsulate(p);
        return b;
    }
    // Drags with the primary button from the middle of the screen, by `by` pixels in
    // `steps` moves (after the 10 pixels that start the drag); `release` ends it.
    void Drag(engine::Vector2 by, int steps = 10, bool release = true) {
        const engine::Vector2 from{540, 960};
        events->PointerDown(0, from);
        events->PointerMove(0, {from.x + (by.x >= 0 ? 10.0f : -10.0f) * (by.x != 0),
                                from.y + (by.y >= 0 ? 10.0f : -10.0f) * (by.y != 0)});
        const engine::Vector2 start = events->GetPointerData(0)->position;
        for (int i = 1; i <= steps; ++i) events->PointerMove(0, start + by * (static_cast<float>(i) / steps));
        if (release) events->PointerUp(0, start + by);
    }

    ui::EventSystem* events = nullptr;
    engine::SceneObject* canvas = nullptr;
    engine::SceneObject* view = nullptr;
};

}  // namespace scrolltest
