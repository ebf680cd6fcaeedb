#include "map/MapComponentTypes.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "map/camera/CameraController.h"
#include "map/camera/MapCameraController.h"
#include "map/furniture/DragingArrowContoller.h"
#include "map/furniture/FurniturePointEventListener.h"
#include "map/furniture/MapFurnitureController.h"
#include "map/furniture/MapManager.h"
#include "map/input/MapPointEventListener.h"
#include "platform/engine/EditorData.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace BX::Map {
namespace {

using json = nlohmann::json;

// Binds the references of the components of its object once the tree is complete (its
// Awake comes after the whole tree exists and before any Start), then goes away.
class ReferenceBinder final : public engine::Component {
public:
    std::vector<std::function<void(engine::SceneObject&)>> binds;
    void Awake() override {
        for (auto& bind : binds) bind(*sceneObject());
        binds.clear();
        engine::Destroy(this);
    }
};

engine::SceneObject* FindByPath(engine::SceneObject& from, const std::string& path) {
    if (path.empty()) return &from;
    if (path.front() == '/') {
        engine::Engine* eng = engine::Engine::TryCurrent();
        return eng ? eng->Find(path) : nullptr;
    }
    engine::Transform* t = from.transform().Find(path);
    return t ? t->sceneObject() : nullptr;
}

// When the record has a path under key, sets (component.*member) to what it names once
// the tree is complete: the object, its transform or a component of T's type.
template <class C, class T>
void BindPath(C& component, engine::Handle<T> C::*member, const json& d, const char* key) {
    auto it = d.find(key);
    if (it == d.end() || !it->is_string()) return;
    engine::SceneObject& owner = *component.sceneObject();
    auto* binder = owner.GetComponent<ReferenceBinder>();
    if (!binder) binder = owner.AddComponent<ReferenceBinder>();
    binder->binds.push_back([target = engine::Handle<C>(&component), member, key = std::string(key),
                             path = it->get<std::string>()](engine::SceneObject& self) {
        C* c = target.Get();
        if (!c) return;
        engine::SceneObject* found = FindByPath(self, path);
        T* value = nullptr;
        if constexpr (std::is_same_v<T, engine::SceneObject>)
            value = found;
        else if constexpr (std::is_same_v<T, engine::Transform>)
            value = found ? &found->transform() : nullptr;
        else
            value = found ? found->GetComponent<T>() : nullptr;
        if (!value) engine::Log::Warning(self.name() + ": no " + key + " at \"" + path + "\"");
        c->*member = value;
    });
}

}  // namespace

void RegisterMapComponentTypes() {
    using engine::editor::Read;
    using engine::editor::RegisterComponent;
    RegisterComponent<MapPointEventListener>("MapPointEventListener", [](const json& d, MapPointEventListener& c) {
        Read(d, "dragDelta", c.dragDelta);
        Read(d, "moveSpeed", c.moveSpeed);
        Read(d, "momentumAmount", c.momentumAmount);
    });
    RegisterComponent<MapCameraController>("MapCameraController",
                                           [](const json& d, MapCameraController& c) { Read(d, "smooth", c.smooth); });
    RegisterComponent<CameraController>("CameraController", [](const json& d, CameraController& c) {
        BindPath(c, &CameraController::mapCamera, d, "mapCamera");
        Read(d, "scaleSensitivity", c.scaleSensitivity);
        Read(d, "maxFov", c.maxFov);
        Read(d, "minFov", c.minFov);
        Read(d, "DragMoveThreshold", c.DragMoveThreshold);
        Read(d, "DragLerpModifier", c.DragLerpModifier);
    });
    RegisterComponent<FurniturePointEventListener>(
        "FurniturePointEventListener",
        [](const json& d, FurniturePointEventListener& c) { Read(d, "pressInterval", c.pressInterval); });
    RegisterComponent<MapFurnitureController>("MapFurnitureController", [](const json& d, MapFurnitureController& c) {
        BindPath(c, &MapFurnitureController::furnitureSpriteContainer, d, "furnitureSpriteContainer");
    });
    RegisterComponent<MapManager>("MapManager", [](const json& d, MapManager& c) {
        BindPath(c, &MapManager::furnitureLayer, d, "furnitureLayer");
        BindPath(c, &MapManager::walkableTileMap, d, "walkableTileMap");
    });
    RegisterComponent<DragingArrowContoller>("DragingArrowContoller", [](const json& d, DragingArrowContoller& c) {
        BindPath(c, &DragingArrowContoller::arrow, d, "arrow");
        BindPath(c, &DragingArrowContoller::redShadow, d, "redShadow");
        BindPath(c, &DragingArrowContoller::greenShadow, d, "greenShadow");
    });
}

}  // namespace BX::Map
