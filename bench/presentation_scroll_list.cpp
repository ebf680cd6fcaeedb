// The recycling scroll list in a steady fling: one frame per iteration, the content moving
// 3,000 units a second through a list of cells 100 high. Arguments: the list's length and
// the view's height (cells in view). The per-frame cost and the pool takes and returns
// per frame follow the cells in view; the length of the list does not enter them.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/AllocationCounter.h"
#include "content/pools/PoolManager.h"
#include "foundation/performance/PerformanceManager.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Log.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Raycasters.h"
#include "platform/ui/UITypes.h"
#include "presentation/ui/InfiniteScroll.h"

namespace {

constexpr const char* kFolder = "UI/Templates";
constexpr const char* kCell = "BenchCell.template";
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kSpeed = 3000;

struct World {
    engine::Engine engine;
    BX::UI::InfiniteVerticalScroll* list = nullptr;

    World(int items, float viewHeight) {
        engine::Log::SetConsoleLevel(3);  // the missing settings records are expected here
        engine::LayerMask::SetLayerName(8, "Hide");
        ui::RegisterUITypes();
        engine::render::Screen::SetResolution(1080, 1920);
        // The pool is registered under the template source's path, so no resource loads.
        const std::string path = std::string(kFolder) + "/" + kCell;
        BX::PoolManager::Instance()->InitPoolWithTemplate(
            path,
            std::make_shared<engine::DataAsset>(path, engine::AssetType::Template,
                                                R"({"name": "Cell", "components": [
                {"type": "RectTransform", "sizeDelta": [400, 100]},
                {"type": "LayoutElement", "preferredWidth": 400, "preferredHeight": 100}]})"),
            0, true, BX::Pool::PoolInflateType::INCREMENT, BX::Pool::PoolRecycleType::ACTIVE);

        engine::SceneObject* canvas = engine::SceneObject::Create("Canvas");
        canvas->AddComponent<engine::RectTransform>();
        canvas->AddComponent<ui::Canvas>();
        canvas->AddComponent<ui::GraphicRaycaster>();
        engine::SceneObject* view = engine::SceneObject::Create("List", canvas);
        view->AddComponent<engine::RectTransform>()->SetSizeDelta({400, viewHeight});
        view->AddComponent<engine::Image>();
        list = view->AddComponent<BX::UI::InfiniteVerticalScroll>();
        list->horizontal = false;
        list->decelerationRate = 1;  // a fling that keeps its speed
        engine::SceneObject* content = engine::SceneObject::Create("Content", view);
        auto* rect = content->AddComponent<engine::RectTransform>();
        rect->SetAnchorMin({0, 1});
        rect->SetAnchorMax({1, 1});
        rect->SetPivot({0.5f, 1});
        content->AddComponent<ui::VerticalLayoutGroup>()->childForceExpandHeight = false;
        content->AddComponent<ui::ContentSizeFitter>()->verticalFit = ui::ContentSizeFitter::FitMode::PreferredSize;
        list->content = rect;
        list->totalCount = items;
        list->templateSource = std::make_shared<BX::UI::InfiniteScrollTemplateSource>(kFolder, kCell, 0);
        list->dataSource = std::make_shared<BX::UI::InfiniteScrollDelegateSource>([](engine::Transform&, int) {});
        ui::Canvas::ForceUpdateCanvases();
        list->RefillCells(0);
    }
    ~World() {
        BX::PoolManager::DestroyInstance();
        BX::PerformanceManager::DestroyInstance();
    }
};

}  // namespace

static void BM_ScrollListFling(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    World world(items, static_cast<float>(state.range(1)));
    BX::UI::InfiniteVerticalScroll& list = *world.list;
    const BX::UI::InfiniteScroll::CellCounters start = list.counters();
    const long long allocations = bench::Allocations();
    for (auto _ : state) {
        list.SetVelocity({0, kSpeed});
        world.engine.Step(kFrame);
        if (list.itemTypeEnd >= items - 1) {  // the end: back to the start, off the clock
            state.PauseTiming();
            list.StopMovement();
            list.RefillCells(0);
            state.ResumeTiming();
        }
    }
    const double frames = static_cast<double>(state.iterations());
    const BX::UI::InfiniteScroll::CellCounters& end = list.counters();
    state.counters["takes/frame"] = static_cast<double>(end.taken - start.taken) / frames;
    state.counters["returns/frame"] = static_cast<double>(end.returned - start.returned) / frames;
    state.counters["cells made"] = static_cast<double>(end.made);
    state.counters["cells held"] = static_cast<double>(list.itemTypeEnd - list.itemTypeStart);
    state.counters["allocs/frame"] = static_cast<double>(bench::Allocations() - allocations) / frames;
}
BENCHMARK(BM_ScrollListFling)
    ->ArgNames({"items", "view"})
    ->Args({1000, 450})
    ->Args({100000, 450})
    ->Args({100000, 1800})
    ->Unit(benchmark::kMicrosecond);

// The baseline: the same world with the list at rest, so the frame's own cost shows.
static void BM_ScrollListAtRest(benchmark::State& state) {
    World world(static_cast<int>(state.range(0)), 450);
    const long long allocations = bench::Allocations();
    for (auto _ : state) world.engine.Step(kFrame);
    state.counters["allocs/frame"] =
        static_cast<double>(bench::Allocations() - allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ScrollListAtRest)->ArgName("items")->Arg(100000)->Unit(benchmark::kMicrosecond);
