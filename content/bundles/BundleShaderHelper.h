#pragma once
// BX::Bundle::BundleShaderHelper: the hooks where a build for the authoring tool puts the
// tool's own shaders into objects loaded from bundles (the bundles carry the shaders
// built for the device). The client's forms change nothing: the resource loaders call
// FixObject / FixObjects on every object they load, and the device's shaders stay.
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/engine/Asset.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Material.h"

namespace engine {
class SceneObject;
}

namespace BX::Bundle {

class BundleShaderHelper {
public:
    using AssetRef = std::shared_ptr<engine::Asset>;
    using MaterialRef = std::shared_ptr<engine::Material>;

    static void FixObject(const AssetRef& /*obj*/) {}
    static void FixObjects(std::span<const AssetRef> /*objs*/) {}
    // The client has no replacement: nothing.
    static MaterialRef FixMaterial(const MaterialRef& /*material*/) { return nullptr; }
    static std::optional<std::vector<MaterialRef>> FixMaterials(std::span<const MaterialRef> /*materials*/) {
        return std::nullopt;
    }
    // The authoring tool's form for a scene object's renderers; nothing in the client.
    static void FixShaderInEditor(engine::SceneObject* /*sceneObject*/) {}

    // The elements of objs that are of type T and are neither null nor destroyed, in
    // their order.
    template <class T>
    static std::vector<std::shared_ptr<T>> Objects2Type(std::span<const AssetRef> objs) {
        std::vector<std::shared_ptr<T>> out;
        for (const AssetRef& obj : objs) {
            auto typed = std::dynamic_pointer_cast<T>(obj);
            if (typed && engine::IsLive(obj.get())) out.push_back(std::move(typed));
        }
        return out;
    }
};

}  // namespace BX::Bundle
