/*
 * Makes the demo's shop map answer touches and reports what the camera does. Build runs at the map
 * state: it finds the map and its camera, adds the ray caster, the click surface and the map
 * component, and leaves a short-lived PlacePiece to put one furniture piece on its cell.
 * PlacePiece hands the piece back through a callback, after which Print, called by the view, can
 * report it. Print also compares the camera with the previous look to tell when it comes to rest.
 */
#include "app/demo/MapInputDemo.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ClientHost.h"
#include "app/demo/ShopMapScene.h"
#include "map/furniture/MapManager.h"
#include "map/input/MapPointEventListener.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/TileLayer.h"
#include "platform/ui/PolygonCollider2D.h"
#include "platform/ui/Raycasters.h"

namespace {

using engine::Vector2;
using engine::Vector3;

constexpr int kPiece = 2002;
constexpr engine::Vector3Int kPieceCell{0, 5, 0};

// Places the piece once the map component has read its tables (its Start runs before
// this component's first Update, both being added in the same frame), then goes.
class PlacePiece : public engine::Component {
public:
    engine::Handle<BX::Map::MapManager> manager;
    engine::Handle<engine::TileLayer> cells;
    std::function<void(engine::SceneObject&)> placed;

    void Update() override {
        // Both handles are checked because the map may have lost either component before this
        // update.
        if (manager && cells) {
            if (engine::SceneObject* piece = manager->CreateMapFurniture(kPiece)) {
                // A made piece keeps its pooled position; the scripts place it, here the demo.
                piece->transform().SetPosition(cells->CellToWorld(kPieceCell));
                if (placed) placed(*piece);
            }
        }
        // Runs whether or not a piece was made, so there is one attempt and no retry in later
        // frames.
        engine::Destroy(this);
    }
};

// Has to be owned by a shared_ptr, because Build takes a weak pointer to itself for the placing
// callback.
struct MapInputDemo : std::enable_shared_from_this<MapInputDemo> {
    engine::Handle<engine::Camera> camera;
    engine::Handle<engine::SceneObject> piece;
    bool pieceReported = false;
    Vector3 lastAt;
    float lastSize = 0;
    bool moving = false;

    void Build() {
        engine::SceneObject* map = DemoShopMap();
        engine::SceneObject* cameraObject = engine::Engine::Current().Find(BX::Map::MapPointEventListener::kMapCameraPath);
        engine::Transform* furniture = map ? map->transform().Find("Furniture") : nullptr;
        engine::Transform* walkable = map ? map->transform().Find("Walkable") : nullptr;
        // All the parts are checked before anything is added to the map. On failure the camera
        // handle stays empty and Print has nothing to report.
        if (!furniture || !walkable || !cameraObject || !cameraObject->GetComponent<engine::Camera>()) {
            engine::Log::Error("demo: no shop map with \"Furniture\" and \"Walkable\", or no map camera; no map input");
            return;
        }
        camera = cameraObject->GetComponent<engine::Camera>();
        // A ray caster already on the camera is kept, so the camera does not get a second one from
        // here.
        if (!cameraObject->GetComponent<ui::Physics2DRaycaster>()) cameraObject->AddComponent<ui::Physics2DRaycaster>();
        // The click surface lies behind the furniture, which the ray casters then hit first.
        engine::SceneObject* surface = engine::SceneObject::Create("InputSurface", map);
        surface->transform().SetPosition({0, 0, 1});
        surface->AddComponent<ui::PolygonCollider2D>()->SetPoints({{-30, -30}, {-30, 30}, {30, 30}, {30, -30}});
        surface->AddComponent<BX::Map::MapPointEventListener>();
        auto* manager = map->AddComponent<BX::Map::MapManager>();
        manager->furnitureLayer = furniture;
        auto* place = map->AddComponent<PlacePiece>();
        place->manager = manager;
        place->cells = walkable->sceneObject()->GetComponent<engine::TileLayer>();
        // The callback lives in a scene component, so it holds the demo weakly and does nothing if
        // the demo is gone by the time the piece is placed.
        place->placed = [self = weak_from_this()](engine::SceneObject& p) {
            if (auto demo = self.lock()) demo->piece = &p;
        };
    }

    void Print(ClientView& view) {
        if (piece && !pieceReported) {
            pieceReported = true;
            const Vector3 at = camera ? camera->WorldToScreenPoint(Middle(*piece)) : Vector3{};
            char text[96];
            std::snprintf(text, sizeof text, "furniture %d on cell (%d, %d), its middle at %.0f,%.0f", kPiece,
                          kPieceCell.x, kPieceCell.y, at.x, at.y);
            view.Print("map", text);
        }
        if (!camera) return;
        // A line each time the camera comes to rest after moving or zooming.
        const Vector3 at = camera->transform().position();
        const float size = camera->orthographicSize;
        const bool moved = at != lastAt || size != lastSize;
        // Prints on the first look without change after one with change. If the camera moves for
        // three looks and stands still on the fourth, the fourth prints one line and the fifth
        // none. As lastSize starts at 0, the first look at a camera of nonzero size counts as
        // movement, so the starting position is reported too.
        if (!moved && moving) {
            char text[128];
            int n = std::snprintf(text, sizeof text, "camera at rest at (%.2f, %.2f), size %.2f", at.x, at.y, size);
            if (piece) {
                const Vector3 middle = camera->WorldToScreenPoint(Middle(*piece));
                // Writing at text + n replaces the first part's terminating zero, which joins the
                // two parts into one line.
                std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "; the furniture's middle at %.0f,%.0f",
                              middle.x, middle.y);
            }
            view.Print("map", text);
        }
        moving = moved;
        lastAt = at;
        lastSize = size;
    }

    // The middle of the piece's first collider (its sprite's), in the world.
    static Vector3 Middle(engine::SceneObject& piece) {
        std::vector<ui::PolygonCollider2D*> colliders;
        piece.GetComponentsInChildren(colliders);
        for (const auto* c : colliders) {
            // Colliders without points are passed over, which also keeps the division below from
            // dividing by zero. If none has points, the piece's own position is returned.
            if (c->points().empty()) continue;
            Vector2 sum{0, 0};
            for (Vector2 p : c->points()) sum = sum + p;
            // The average of the corners, in the collider's own space: (0,0), (2,0), (2,2) and
            // (0,2) add up to (4,4), and a quarter of that is (1,1). TransformPoint then takes it
            // into the world.
            const Vector2 mid = sum * (1.0f / static_cast<float>(c->points().size()));
            return c->transform().TransformPoint({mid.x, mid.y, 0});
        }
        return piece.transform().position();
    }
};

}  // namespace

void AttachMapInputDemo(ClientHost& host) {
    auto demo = std::make_shared<MapInputDemo>();
    host.AtMapState([demo](ClientHost&) { demo->Build(); });
    host.view().Watch([demo](ClientView& view) { demo->Print(view); });
}
