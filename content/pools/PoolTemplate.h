#pragma once
// What a scene-object pool makes its instances from: a template asset (an object tree
// loaded through the resource manager) or a live scene object (copied). It also knows
// the template root's name, layer and placement, which a pool puts back on returned
// instances: read from the live object while it exists, and otherwise from the first
// instance made (an asset's root as built, before anyone touches it). Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Math.h"
#include "platform/engine/SceneObject.h"

namespace BX::Pool {

class PoolTemplate {
public:
    struct Root {
        std::string name;
        int layer = 0;
        engine::Vector3 localPosition;
        engine::Quaternion localRotation;
        engine::Vector3 localScale{1, 1, 1};
        bool hasRect = false;
        engine::Vector3 anchoredPosition3D;
        engine::Vector2 sizeDelta;
    };

    PoolTemplate() = default;
    explicit PoolTemplate(std::shared_ptr<const engine::DataAsset> asset) : asset_(std::move(asset)) {}
    explicit PoolTemplate(engine::SceneObject* object) : object_(object) {}

    // The asset is live, or the object is not destroyed.
    bool exists() const;
    // A new instance under parent with the template's own local placement; null when the
    // template is gone or cannot be built.
    engine::SceneObject* Instantiate(engine::Transform* parent);
    // Null until known (an asset before its first instance).
    const Root* root();
    void Reset();

private:
    static void Read(Root& r, const engine::SceneObject& o);
    void Snapshot(const engine::SceneObject& o);

    std::shared_ptr<const engine::DataAsset> asset_;
    engine::Handle<engine::SceneObject> object_;
    std::optional<Root> snapshot_;
};

}  // namespace BX::Pool
