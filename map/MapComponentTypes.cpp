/*
 * Builds map components from JSON records. Each factory adds one component to a scene object and
 * copies its plain values at once, while fields that point at other objects pass through
 * LinkComponent or Link. Link runs such a reference immediately on an active object and otherwise
 * queues it in a TreeLinks component on the same object, whose Awake resolves the paths.
 * RegisterMapTypes enters the factories by name, so it has to run before a record using one of
 * those names is loaded. Bad tile runs are logged or skipped one by one, so the rest of a layer
 * still fills.
 */
#include "map/MapComponentTypes.h"

#include <climits>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/resources/SpriteRecord.h"
#include "foundation/debug/Debug.h"
#include "map/camera/CameraController.h"
#include "map/camera/MapCameraController.h"
#include "map/characters/CharacterSkeletonAnimationController.h"
#include "map/characters/CharacterWorldSkeleton.h"
#include "map/characters/MapPlayerController.h"
#include "map/characters/MouseEventListenerTest.h"
#include "map/characters/PlayerController.h"
#include "map/characters/SkeletonAnimationAlphaController.h"
#include "map/characters/WalkAnimationFollower.h"
#include "map/furniture/DragingArrowContoller.h"
#include "map/furniture/FurniturePointEventListener.h"
#include "map/furniture/MapFurnitureController.h"
#include "map/furniture/MapManager.h"
#include "map/input/MapPointEventListener.h"
#include "map/layers/MapDataExport.h"
#include "map/layers/MapDataExportManager.h"
#include "map/layers/MapLockedAreaDataManager.h"
#include "map/layers/MuseumMapDataExport.h"
#include "map/tiles/TileMapWalkableViewer.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ObjectTree.h"
#include "platform/engine/EditorData.h"
#include "platform/engine/RigidBody2D.h"
#include "platform/engine/SpriteRenderer.h"
#include "shell/components/LuaComponentTypes.h"

namespace BX::Map {
namespace {

using json = nlohmann::json;

// Links to other objects of the tree, made once the whole tree exists: the factory adds
// this after the component it fills, and its Awake (after the tree is complete, before
// any Start) runs them.
class TreeLinks : public engine::Component {
public:
    // Closures in the order the factories queued them. Each may run long after its factory
    // returned, so it has to hold handles and copies, not pointers into the record or the
    // component.
    std::vector<std::function<void()>> links;
    void Awake() override {
        for (auto& link : links) link();
        links.clear();
        engine::Destroy(this);  // nothing is left to do; copies of the tree need not carry it
    }
};

// Decides when a reference is resolved. Resolving inside a factory would fail for objects that the
// tree has not created yet, so callers hand over a closure and must not count on the field being
// set when Link returns.
void Link(engine::SceneObject& o, std::function<void()> link) {
    // A live object (a component added to a running scene) links at once; a tree being
    // built is inactive until it is complete.
    if (o.activeInHierarchy()) {
        link();
        return;
    }
    // One TreeLinks serves all components of the object: the first deferred link creates it, later
    // ones append to it.
    auto* links = o.GetComponent<TreeLinks>();
    if (!links) links = o.AddComponent<TreeLinks>();
    links->links.push_back(std::move(link));
}

// The cast gives null when nothing was found or when the result is not a scene object, so callers
// test the pointer before using it.
engine::SceneObject* FindPath(engine::SceneObject& from, const std::string& path) {
    return dynamic_cast<engine::SceneObject*>(BxLuaComponentTypes::ResolveReference(from, path, "SceneObject", -1));
}

// Fills a handle field from a path of the record once the tree is complete.
template <class Owner, class T>
void LinkComponent(Owner* owner, const json& d, const char* key, engine::Handle<T> Owner::*field) {
    // A missing key or a value that is not a string leaves the field at its default, without a
    // message.
    auto it = d.find(key);
    if (it == d.end() || !it->is_string()) return;
    // The component can be destroyed between its factory and the Awake that runs the link. The
    // handle then yields null and the link does nothing, where a raw pointer would dangle.
    const engine::Handle<Owner> self(owner);
    // The path is copied because the link may outlive the JSON record. The key is captured as a
    // bare pointer, so callers must pass text that lives as long as the program, such as the
    // string literals used below.
    Link(*owner->sceneObject(), [self, path = it->get<std::string>(), field, key] {
        Owner* o = self.Get();
        if (!o) return;
        engine::SceneObject* target = FindPath(*o->sceneObject(), path);
        if (!target) return;
        // The handle's type picks what is stored: the object itself, its transform, or the first
        // fitting component on it. The test is made at compile time, so GetComponent is not
        // instantiated for the first two.
        if constexpr (std::is_same_v<T, engine::SceneObject>) {
            o->*field = target;
        } else if constexpr (std::is_same_v<T, engine::Transform>) {
            o->*field = &target->transform();
        } else {
            T* c = target->GetComponent<T>();
            if (!c) Debug::LogErrorFormat("[MapTypes] '{0}' ({1}) has no such component", target->name(), key);
            // When the component is missing, null is stored after the message, replacing any
            // earlier value of the field. An unresolved path, by contrast, returns before this and
            // leaves the field alone.
            o->*field = c;
        }
    });
}

using engine::editor::Read;
using engine::editor::RegisterComponent;

// A whole number within the cell range.
bool CellCoordinate(const json& v, int& out) {
    // Only JSON integers pass: 3 is accepted, while 3.0 is held as a floating-point number and
    // refused.
    if (!v.is_number_integer()) return false;
    // Unsigned values are compared as unsigned first. Read as int64_t, 18446744073709551615 would
    // turn into -1 and pass as a valid coordinate. 2147483647 is accepted and 2147483648 is not.
    if (v.is_number_unsigned() ? v.get<uint64_t>() > static_cast<uint64_t>(INT_MAX)
                               : v.get<int64_t>() < INT_MIN || v.get<int64_t>() > INT_MAX)
        return false;
    out = static_cast<int>(v.get<int64_t>());
    return true;
}

// Accepts exactly two coordinates and sets z to 0. Both are parsed into locals first, so a refused
// cell leaves out unchanged.
bool ReadCell(const json& v, engine::Vector3Int& out) {
    int x = 0, y = 0;
    if (!v.is_array() || v.size() != 2 || !CellCoordinate(v[0], x) || !CellCoordinate(v[1], y)) return false;
    out = {x, y, 0};
    return true;
}

void ReadSorting(const json& d, engine::Renderer& r) {
    Read(d, "sortingLayer", r.sortingLayerName);
    Read(d, "sortingOrder", r.sortingOrder);
}

// Returns null only when the record is not an object. A sprite that fails to load is logged, but
// the tile is still returned without one, so cells naming it are filled and not reported as
// unknown.
std::shared_ptr<engine::Tile> ReadTile(const json& d, const std::string& name) {
    if (!d.is_object()) return nullptr;
    auto tile = engine::Tile::Create(nullptr, engine::Color::white(), name);
    if (auto s = d.find("sprite"); s != d.end()) {
        tile->sprite = LoadSpriteRecord(*s);
        if (!tile->sprite) Debug::LogError("[MapTypes] tile '" + name + "': no sprite " + s->dump());
    }
    Read(d, "color", tile->color);
    return tile;
}

// Rectangles of more than this many cells are refused: authored layers are small, and a
// typo in a corner must not fill memory.
constexpr int64_t kMaxRectangleCells = 1 << 20;

// Reads the layer's settings first, then builds the tile palette, then paints the runs in "cells".
// Runs are applied in order, so where two cover the same cell the later SetTile call comes last.
engine::Component* AddTileLayer(engine::SceneObject& o, const json& d) {
    auto* layer = o.AddComponent<engine::TileLayer>();
    // Any other text, a misspelt one included, keeps the layout the layer was created with.
    if (d.value("layout", std::string("Isometric")) == "Rectangle") layer->cellLayout = engine::CellLayout::Rectangle;
    // The record holds only width and height, so they go through a two-component temporary and the
    // layer's own z is put back beside them.
    engine::Vector2 size{layer->cellSize.x, layer->cellSize.y};
    Read(d, "cellSize", size);
    layer->cellSize = {size.x, size.y, layer->cellSize.z};
    Read(d, "color", layer->color);
    ReadSorting(d, *layer);
    // Palette from name to tile, local to this call. Cells painted under one name share a single
    // tile object, so changing that tile later affects them all.
    std::map<std::string, std::shared_ptr<engine::Tile>> tiles;
    if (auto t = d.find("tiles"); t != d.end() && t->is_object())
        for (const auto& [name, record] : t->items())
            if (auto tile = ReadTile(record, name)) tiles[name] = std::move(tile);
    auto c = d.find("cells");
    if (c == d.end() || !c->is_array()) return layer;
    for (const json& run : *c) {
        const std::string name = run.is_object() ? run.value("tile", std::string()) : std::string();
        auto tile = tiles.find(name);
        // Only this run is dropped; the remaining runs are still painted.
        if (tile == tiles.end()) {
            Debug::LogError("[MapTypes] layer '" + o.name() + "': unknown tile in " + run.dump());
            continue;
        }
        engine::Vector3Int a, b;
        // An "at" array wins over "from" and "to" when a run has both. Entries in it that are not
        // valid cells are passed over without a message.
        if (auto at = run.find("at"); at != run.end() && at->is_array()) {
            for (const json& cell : *at)
                if (ReadCell(cell, a)) layer->SetTile(a, tile->second);
        } else if (ReadCell(run.value("from", json()), a) && ReadCell(run.value("to", json()), b)) {
            // The coordinates are widened before subtracting, since the distance between two int
            // values may not fit an int. The 1 counts both end cells: from [2, 5] to [4, 1] gives
            // w = 3 and h = 5, so 15 cells.
            const int64_t w = std::abs(int64_t{b.x} - a.x) + 1, h = std::abs(int64_t{b.y} - a.y) + 1;
            if (w * h > kMaxRectangleCells) {
                Debug::LogError("[MapTypes] layer '" + o.name() + "': rectangle too large in " + run.dump());
                continue;
            }
            // Taking min and max lets the corners come in either order. The counters are 64-bit
            // because a rectangle may end at 2147483647, and an int counter would overflow on the
            // step that should end the loop.
            for (int64_t x = std::min(a.x, b.x); x <= std::max(a.x, b.x); ++x)
                for (int64_t y = std::min(a.y, b.y); y <= std::max(a.y, b.y); ++y)
                    layer->SetTile({static_cast<int>(x), static_cast<int>(y), 0}, tile->second);
        } else {
            // Also reached when a corner is present but malformed, for example with a fractional
            // coordinate.
            Debug::LogError("[MapTypes] layer '" + o.name() + "': a run needs \"at\" or \"from\" and \"to\": " + run.dump());
        }
    }
    return layer;
}

// The renderer is added even if its sprite cannot be loaded; the failure is logged and the sprite
// stays null.
engine::Component* AddSpriteRenderer(engine::SceneObject& o, const json& d) {
    auto* r = o.AddComponent<engine::SpriteRenderer>();
    if (auto s = d.find("sprite"); s != d.end()) {
        r->sprite = LoadSpriteRecord(*s);
        if (!r->sprite) Debug::LogError("[MapTypes] '" + o.name() + "': no sprite " + s->dump());
    }
    Read(d, "color", r->color);
    Read(d, "flipX", r->flipX);
    Read(d, "flipY", r->flipY);
    ReadSorting(d, *r);
    return r;
}

// Two registration styles are used here. Register takes a factory that adds the component itself
// and returns it, while RegisterComponent takes only a function that fills a component it is
// given.
void RegisterEnginePieces() {
    engine::ComponentTypes::Register("TileLayer", AddTileLayer);
    engine::ComponentTypes::Register("SpriteRenderer", AddSpriteRenderer);
    RegisterComponent<engine::RigidBody2D>("RigidBody2D", [](const json& d, engine::RigidBody2D& b) {
        Read(d, "velocity", b.velocity);
    });
    RegisterComponent<engine::Animator>("Animator", [](const json& d, engine::Animator& a) {
        if (auto s = d.find("state"); s != d.end() && s->is_string()) a.Play(s->get<std::string>(), 0);
    });
}

void RegisterTiles() {
    RegisterComponent<TileMapWalkableViewer>("TileMapWalkableViewer", [](const json& d, TileMapWalkableViewer& v) {
        LinkComponent(&v, d, "tilemapWalkable", &TileMapWalkableViewer::tilemapWalkable);
        LinkComponent(&v, d, "tilemapCurrent", &TileMapWalkableViewer::tilemapCurrent);
        // A value that is not an object makes ReadTile return null, which is then stored as the
        // tile.
        if (auto t = d.find("tileEnable"); t != d.end()) v.tileEnable = ReadTile(*t, "tileEnable");
        if (auto t = d.find("tileDisable"); t != d.end()) v.tileDisable = ReadTile(*t, "tileDisable");
    });
}

void RegisterLayers() {
    // Needs a full factory because its references sit inside list entries, whereas LinkComponent
    // can only fill a handle that is a direct member of the component.
    engine::ComponentTypes::Register("MapLockedAreaDataManager", [](engine::SceneObject& o, const json& d) {
        auto* m = o.AddComponent<MapLockedAreaDataManager>();
        auto list = d.find("lockAreaDataList");
        if (list == d.end() || !list->is_array()) return m;
        for (const json& a : *list) {
            if (!a.is_object()) continue;
            AreaData area;
            Read(a, "areaId", area.areaId);
            Read(a, "isInternal", area.isInternal);
            m->lockAreaDataList.push_back(area);
            // The link keeps a position, not a reference to the entry, because later push_back
            // calls may move the entries. Skipped records add nothing, so the index comes from the
            // list's size and not from the record's place in the JSON.
            const size_t index = m->lockAreaDataList.size() - 1;
            const engine::Handle<MapLockedAreaDataManager> self(m);
            // The entry must already be in the list here: on an active object Link runs the
            // closure before returning, and it looks the entry up by index.
            Link(o, [self, index, source = a.value("sourceMap", std::string()), cross = a.value("areaCross", std::string())] {
                MapLockedAreaDataManager* owner = self.Get();
                // The list may have been shortened before the link runs, so the index is checked
                // again.
                if (!owner || index >= owner->lockAreaDataList.size()) return;
                AreaData& area = owner->lockAreaDataList[index];
                if (!source.empty())
                    if (engine::SceneObject* s = FindPath(*owner->sceneObject(), source))
                        area.sourceMap = s->GetComponent<engine::TileLayer>();
                if (!cross.empty()) area.areaCross = FindPath(*owner->sceneObject(), cross);
            });
        }
        return m;
    });
    RegisterComponent<MapDataExport>("MapDataExport", [](const json& d, MapDataExport& e) {
        LinkComponent(&e, d, "walkable", &MapDataExport::walkable);
        LinkComponent(&e, d, "arrange", &MapDataExport::arrange);
        LinkComponent(&e, d, "inDoor", &MapDataExport::inDoor);
        LinkComponent(&e, d, "outDoor", &MapDataExport::outDoor);
        LinkComponent(&e, d, "rightWall", &MapDataExport::rightWall);
        LinkComponent(&e, d, "leftWall", &MapDataExport::leftWall);
        Read(d, "dirName", e.dirName);
        Read(d, "mapId", e.mapId);
    });
    RegisterComponent<MapDataExportManager>("MapDataExportManager", [](const json& d, MapDataExportManager& e) {
        using M = MapDataExportManager;
        LinkComponent(&e, d, "tilemapWalkable", &M::tilemapWalkable);
        LinkComponent(&e, d, "tilemapArrangable", &M::tilemapArrangable);
        LinkComponent(&e, d, "tilemapJunk", &M::tilemapJunk);
        LinkComponent(&e, d, "tilemapInDoor", &M::tilemapInDoor);
        LinkComponent(&e, d, "tilemapOutDoor", &M::tilemapOutDoor);
        LinkComponent(&e, d, "tilemapRightWall", &M::tilemapRightWall);
        LinkComponent(&e, d, "tilemapLeftWall", &M::tilemapLeftWall);
        LinkComponent(&e, d, "tilemapCollider", &M::tilemapCollider);
    });
    RegisterComponent<MuseumMapDataExport>("MuseumMapDataExport", [](const json& d, MuseumMapDataExport& e) {
        LinkComponent(&e, d, "museumWalkable", &MuseumMapDataExport::museumWalkable);
        Read(d, "fileName", e.fileName);
    });
}

void RegisterCharacters() {
    engine::ComponentTypes::Register("CharacterSkeletonAnimationController", [](engine::SceneObject& o, const json& d) {
        auto* c = o.AddComponent<CharacterSkeletonAnimationController>();
        LinkComponent(c, d, "SkeletonGo", &CharacterSkeletonAnimationController::SkeletonGo);
        if (auto s = d.find("mSkeletonAnimation"); s != d.end() && s->is_string()) {
            const engine::Handle<CharacterSkeletonAnimationController> self(c);
            // Resolved by hand, as the skeleton component is looked up with FindSkeletonComponent
            // and not with the GetComponent call that LinkComponent makes.
            Link(o, [self, path = s->get<std::string>()] {
                CharacterSkeletonAnimationController* owner = self.Get();
                if (!owner) return;
                if (engine::SceneObject* target = FindPath(*owner->sceneObject(), path))
                    owner->mSkeletonAnimation = FindSkeletonComponent(*target);
            });
        }
        Read(d, "faceSkinName", c->faceSkinName);
        Read(d, "backSkinName", c->backSkinName);
        return c;
    });
    RegisterComponent<SkeletonAnimationAlphaController>(
        "SkeletonAnimationAlphaController",
        [](const json& d, SkeletonAnimationAlphaController& c) { Read(d, "alpha", c.alpha); });
    RegisterComponent<MapPlayerController>("MapPlayerController", [](const json& d, MapPlayerController& c) {
        Read(d, "moveSpeed", c.moveSpeed);
    });
    RegisterComponent<PlayerController>("PlayerController", [](const json& d, PlayerController& c) {
        LinkComponent(&c, d, "tilemap", &PlayerController::tilemap);
        Read(d, "moveSpeed", c.moveSpeed);
    });
    RegisterComponent<MouseEventListenerTest>("MouseEventListenerTest", [](const json& d, MouseEventListenerTest& c) {
        LinkComponent(&c, d, "player", &MouseEventListenerTest::player);
        LinkComponent(&c, d, "tileMap", &MouseEventListenerTest::tileMap);
        LinkComponent(&c, d, "colliderTileMap", &MouseEventListenerTest::colliderTileMap);
    });
    RegisterComponent<CharacterWorldSkeleton>("CharacterWorldSkeleton", [](const json& d, CharacterWorldSkeleton& c) {
        Read(d, "sortingLayer", c.sortingLayerName);
        Read(d, "sortingOrder", c.sortingOrder);
    });
    // There is nothing to fill, but the name must be registered for a record to be able to add the
    // component.
    RegisterComponent<WalkAnimationFollower>("WalkAnimationFollower", [](const json&, WalkAnimationFollower&) {});
}

void RegisterInputAndCameras() {
    RegisterComponent<MapPointEventListener>("MapPointEventListener", [](const json& d, MapPointEventListener& c) {
        Read(d, "dragDelta", c.dragDelta);
        Read(d, "moveSpeed", c.moveSpeed);
        Read(d, "momentumAmount", c.momentumAmount);
    });
    RegisterComponent<MapCameraController>("MapCameraController",
                                           [](const json& d, MapCameraController& c) { Read(d, "smooth", c.smooth); });
    RegisterComponent<CameraController>("CameraController", [](const json& d, CameraController& c) {
        LinkComponent(&c, d, "mapCamera", &CameraController::mapCamera);
        Read(d, "scaleSensitivity", c.scaleSensitivity);
        Read(d, "maxFov", c.maxFov);
        Read(d, "minFov", c.minFov);
        Read(d, "DragMoveThreshold", c.DragMoveThreshold);
        Read(d, "DragLerpModifier", c.DragLerpModifier);
    });
}

void RegisterFurniture() {
    RegisterComponent<FurniturePointEventListener>(
        "FurniturePointEventListener",
        [](const json& d, FurniturePointEventListener& c) { Read(d, "pressInterval", c.pressInterval); });
    RegisterComponent<MapFurnitureController>("MapFurnitureController", [](const json& d, MapFurnitureController& c) {
        LinkComponent(&c, d, "furnitureSpriteContainer", &MapFurnitureController::furnitureSpriteContainer);
    });
    RegisterComponent<MapManager>("MapManager", [](const json& d, MapManager& c) {
        LinkComponent(&c, d, "furnitureLayer", &MapManager::furnitureLayer);
        LinkComponent(&c, d, "walkableTileMap", &MapManager::walkableTileMap);
    });
    RegisterComponent<DragingArrowContoller>("DragingArrowContoller", [](const json& d, DragingArrowContoller& c) {
        LinkComponent(&c, d, "arrow", &DragingArrowContoller::arrow);
        LinkComponent(&c, d, "redShadow", &DragingArrowContoller::redShadow);
        LinkComponent(&c, d, "greenShadow", &DragingArrowContoller::greenShadow);
    });
}

}  // namespace

// The groups register distinct names and do not depend on each other, so their order is free. A
// new map component belongs in one of them, or records cannot name it.
void RegisterMapTypes() {
    RegisterEnginePieces();
    RegisterTiles();
    RegisterLayers();
    RegisterCharacters();
    RegisterInputAndCameras();
    RegisterFurniture();
}

}  // namespace BX::Map
