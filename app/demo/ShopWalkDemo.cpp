/*
 * Finds a path between two marks on the shop map once the map state is reached, gives it to the
 * player controller, and then only observes. Start fills the walker, the printer and the planned
 * count together on success; until then Print does nothing. One shared ShopWalk serves the start,
 * watch and summary callbacks, which keep it alive.
 */
#include "app/demo/ShopWalkDemo.h"

#include <memory>
#include <optional>

#include "app/ClientHost.h"
#include "app/demo/ShopMapScene.h"
#include "map/TilePathFinder.h"
#include "map/characters/PlayerController.h"
#include "map/characters/WalkPrinter.h"
#include "map/tiles/LayerCells.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace {

struct ShopWalk {
    engine::Handle<BX::Map::PlayerController> walker;
    std::optional<BX::Map::WalkPrinter> printer;
    size_t planned = 0;

    // Gives null when the path names no object, so Start can test all its lookups in one
    // condition.
    template <class T>
    static T* At(engine::SceneObject& map, const char* path) {
        engine::Transform* t = map.transform().Find(path);
        return t ? t->sceneObject()->GetComponent<T>() : nullptr;
    }

    void Start() {
        engine::SceneObject* map = DemoShopMap();
        if (!map) return;
        auto* walkable = At<engine::TileLayer>(*map, "Walkable");
        auto* collider = At<engine::TileLayer>(*map, "Collider");
        auto* girl = At<BX::Map::PlayerController>(*map, "ShopGirl");
        engine::Transform* from = map->transform().Find("Walk/From");
        engine::Transform* to = map->transform().Find("Walk/To");
        if (!walkable || !collider || !girl || !from || !to) {
            engine::Log::Error("demo: the shop map has no walkable layers, walk marks or walker; no walk");
            return;
        }
        // Walkable cells are 1, the furniture's blocking cells 0 over them.
        auto table = std::make_shared<BX::Map::WalkableTable>();
        BX::Map::SetLayerInWalkableTable(*walkable, 1, *table);
        BX::Map::SetLayerInWalkableTable(*collider, 0, *table);
        // Marks are converted on the walkable layer's own grid, the one whose cells fill the
        // table.
        auto cell = [walkable](engine::Transform* mark) {
            const engine::Vector3Int c = walkable->WorldToCell(mark->position());
            return BX::Map::MapVector2{static_cast<float>(c.x), static_cast<float>(c.y)};
        };
        auto path = BX::Map::TilePathFinder::Instance().GetPath(table, cell(from), cell(to));
        if (!path) {
            engine::Log::Error("demo: no path between the walk marks; no walk");
            return;
        }
        // A path starts on the walker's own cell when she stands on the first mark.
        const engine::Vector3Int here = walkable->WorldToCell(girl->transform().position());
        const bool onStart = path->front() == BX::Map::MapVector2{static_cast<float>(here.x), static_cast<float>(here.y)};
        // The cell she already stands on is not a cell to walk: a path of 6 cells counts as 5 from
        // the first mark, otherwise 6. Must be read before the path is moved away below.
        planned = path->size() - (onStart ? 1 : 0);
        girl->SetPath(std::move(*path));
        walker = girl;
        printer.emplace(walker);
    }

    void Print(ClientView& view) {
        if (!printer) return;
        // Drains all waiting lines, since more than one may have gathered since the last look.
        while (auto line = printer->Poll()) {
            constexpr std::string_view kPrefix = "walk: ";
            // The view gets "walk" as its own label, so a leading "walk: " is cut to avoid showing
            // it twice.
            view.Print("walk", line->rfind(kPrefix, 0) == 0 ? line->substr(kPrefix.size()) : *line);
        }
    }

    long long Walked() const {
        const BX::Map::PlayerController* w = walker.Get();
        // Cells done are those planned minus those left: 5 planned with 2 left gives 3. The min
        // keeps the unsigned subtraction from wrapping when the path still holds the start cell,
        // as 6 left of 5 planned then gives 0.
        return w ? static_cast<long long>(planned - std::min(planned, w->path.size())) : 0;
    }
};

}  // namespace

void AttachShopWalkDemo(ClientHost& host) {
    auto walk = std::make_shared<ShopWalk>();
    host.AtMapState([walk](ClientHost&) { walk->Start(); });
    host.view().Watch([walk](ClientView& view) { walk->Print(view); });
    host.AddSummarySource([walk](ClientSummary& s) { s.Count("cell(s) walked", walk->Walked()); });
}
