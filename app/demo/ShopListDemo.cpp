/*
 * Runs a recycling list of 1000 rows from top to bottom and back, to show how few cells it has to
 * make. Attaching registers the row's component type, and at the map state a driver component is
 * created that builds the list in Start and steers it in LateUpdate. The driver writes its lines
 * and counters into a shared ShopListState. The view empties the lines, and the summary reads the
 * counters, so neither touches the scene objects.
 */
#include "app/demo/ShopListDemo.h"

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "app/ClientHost.h"
#include "content/pools/PoolManager.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MethodMessage.h"
#include "platform/engine/ObjectTree.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Layout.h"
#include "presentation/ui/InfiniteScroll.h"

namespace {

constexpr int kItems = 1000;
constexpr float kScrollSpeed = 60000;  // units a second: rows of 120, the whole list in 2 s
constexpr const char* kFolder = "UI/Templates";
constexpr const char* kCellName = "ShopCell.template";

// What the demo shares with the view and the summary; it outlives the scene objects.
struct ShopListState {
    std::vector<std::string> lines;  // waiting for the view
    bool printing = false;
    BX::UI::InfiniteScroll::CellCounters counters;
};

// One row of the shop: it learns its item by the list's "ScrollCellIndex" message.
class ShopCell : public engine::Component, public engine::MessageReceiver {
public:
    std::string label;
    // Called for a new row and again each time a row is reused, so the label always follows the
    // item now shown. The price stays between 50 and 999: item 30 gives 1110 % 950 = 160, so 210
    // coins.
    bool ReceiveMessage(std::string_view name, const std::any& value) override {
        if (name == "ScrollCellIndex") {
            const int index = std::any_cast<int>(value);
            label = "item " + std::to_string(index) + ", " + std::to_string(50 + (index * 37) % 950) + " coins";
            return true;
        }
        // The return message is accepted though nothing has to be done, as the next index
        // overwrites the label.
        return name == "ScrollCellReturn";
    }
};

// Builds the list and drives it: down to the last item, then back to the first.
class ShopListDriver : public engine::Component {
public:
    // Must be set before Start runs, since Say reads it.
    std::shared_ptr<ShopListState> state;

    void Start() override {
        list_ = MakeList();
        if (!list_.Get()) return;
        // Fills the view from item 0 first, so the scroll starts with cells in place and Held has
        // a count to report.
        list_->RefillCells(0);
        list_->SrollToCell(kItems - 1, kScrollSpeed, BX::UI::InfiniteScroll::MovePosType::Down);
        Say("a list of " + std::to_string(kItems) + " items, " + std::to_string(Held()) + " cells held; scrolling down");
    }

    void LateUpdate() override {
        BX::UI::InfiniteScroll* list = list_.Get();
        if (!list) return;
        // Copied at each update so that the summary still has the numbers once the list is gone.
        state->counters = list->counters();
        // Integer division groups the items: 199 gives 1 and 200 gives 2. As hundred_ starts at 0,
        // the first line comes when the list enters item 100 or beyond. At 500 rows a second one
        // frame can pass several rows, so the item named need not be a round hundred.
        const int hundred = list->itemTypeStart / 100;
        if (hundred != hundred_) {
            hundred_ = hundred;
            // itemTypeEnd is one past the last held item, hence the subtraction.
            Say("items " + std::to_string(list->itemTypeStart) + "-" + std::to_string(list->itemTypeEnd - 1) + " held, first " +
                FirstLabel(*list));
        }
        // The two flags make each turning point fire once. The second branch needs turned_ because
        // the list also starts out at item 0.
        if (!turned_ && list->itemTypeEnd == kItems) {
            turned_ = true;
            list->SrollToCell(0, kScrollSpeed, BX::UI::InfiniteScroll::MovePosType::Top);
            Say("reached the last item; scrolling back up");
        } else if (turned_ && !done_ && list->itemTypeStart == 0) {
            done_ = true;
            Say("back at the first item: " + std::to_string(state->counters.made) + " cells made, " +
                std::to_string(state->counters.reused) + " reused");
        }
    }

private:
    void Say(std::string line) {
        // Without a printing view the lines are dropped here and do not pile up in the shared
        // state.
        if (state->printing) state->lines.push_back(std::move(line));
    }
    int Held() const { return list_->itemTypeEnd - list_->itemTypeStart; }
    static std::string FirstLabel(BX::UI::InfiniteScroll& list) {
        engine::Transform& content = list.content->transform();
        if (content.childCount() == 0) return "none";
        const ShopCell* cell = content.GetChild(0)->sceneObject()->GetComponent<ShopCell>();
        return cell ? cell->label : "none";
    }

    // A 600 x 900 view in the middle of the scene's overlay canvas ("UICanvas"; a canvas of
    // its own without one); rows of 120 stacked from the top. Nothing in it takes
    // touches, so the other pieces' taps and drags reach what lies below.
    engine::Handle<BX::UI::InfiniteVerticalScroll> MakeList() {
        const std::string path = std::string(kFolder) + "/" + kCellName;
        // The pool is registered under the template source's path, so nothing is loaded.
        BX::PoolManager::Instance()->InitPoolWithTemplate(
            path,
            std::make_shared<engine::DataAsset>(path, engine::AssetType::Template,
                                                R"({"name": "ShopCell", "components": [
                {"type": "RectTransform", "sizeDelta": [600, 120]},
                {"type": "LayoutElement", "preferredWidth": 600, "preferredHeight": 120},
                {"type": "ShopCell"}]})"),
            0, true, BX::Pool::PoolInflateType::INCREMENT, BX::Pool::PoolRecycleType::ACTIVE);
        // The canvas made as a substitute is a child of the driver's object, so it goes when that
        // object does.
        engine::SceneObject* canvas = engine::Engine::Current().Find("UICanvas");
        if (!canvas) {
            canvas = engine::SceneObject::Create("ShopCanvas", sceneObject());
            canvas->AddComponent<engine::RectTransform>();
            canvas->AddComponent<ui::Canvas>();
        }
        engine::SceneObject* view = engine::SceneObject::Create("ShopList", canvas);
        view->AddComponent<engine::RectTransform>()->SetSizeDelta({600, 900});
        auto* list = view->AddComponent<BX::UI::InfiniteVerticalScroll>();
        list->horizontal = false;
        engine::SceneObject* content = engine::SceneObject::Create("Content", view);
        auto* rect = content->AddComponent<engine::RectTransform>();
        // The content spans the view's width and hangs from its top edge; with the pivot at the
        // top, it grows downwards as rows are added.
        rect->SetAnchorMin({0, 1});
        rect->SetAnchorMax({1, 1});
        rect->SetPivot({0.5f, 1});
        // Rows keep their preferred height of 120 and are not stretched, and the fitter sizes the
        // content to their sum. Covering the view's 900 units takes at least eight rows, as 900 /
        // 120 is 7.5.
        content->AddComponent<ui::VerticalLayoutGroup>()->childForceExpandHeight = false;
        content->AddComponent<ui::ContentSizeFitter>()->verticalFit = ui::ContentSizeFitter::FitMode::PreferredSize;
        list->content = rect;
        list->totalCount = kItems;
        list->templateSource = std::make_shared<BX::UI::InfiniteScrollTemplateSource>(kFolder, kCellName, 0);
        // Lays the new objects out now, so that the view has its size when Start goes on to fill
        // it.
        ui::Canvas::ForceUpdateCanvases();
        return list;
    }

    engine::Handle<BX::UI::InfiniteVerticalScroll> list_;
    int hundred_ = 0;
    bool turned_ = false, done_ = false;
};

}  // namespace

void AttachShopListDemo(ClientHost& host) {
    // The row template names "ShopCell" as a component type, so the type has to be registered
    // before the first row is built from it.
    engine::ComponentTypes::Register("ShopCell", [](engine::SceneObject& o, const nlohmann::json&) {
        return o.AddComponent<ShopCell>();
    });
    auto state = std::make_shared<ShopListState>();
    state->printing = host.view().enabled();
    host.AtMapState([state](ClientHost&) {
        engine::SceneObject::Create("ShopListDemo")->AddComponent<ShopListDriver>()->state = state;
    });
    host.view().Watch([state](ClientView& v) {
        for (const std::string& line : state->lines) v.Print("shop", line);
        state->lines.clear();
    });
    host.AddSummarySource([state](ClientSummary& s) {
        s.Note("shop list", "shop list of " + std::to_string(kItems) + ": " + std::to_string(state->counters.made) +
                                " cell(s) made, " + std::to_string(state->counters.reused) + " reused");
    });
}
