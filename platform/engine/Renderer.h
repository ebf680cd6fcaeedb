#pragma once
// A renderer: the component that draws its object. Its enabled flag
// (Component::SetEnabled) is the engine's "renderer.enabled", and visible() adds the
// object's activity. It draws with a shared material; `material()` gives the renderer
// its own copy on first use (the engine's renderer.material), after which the shared
// material is that copy. Sorting layer and order decide the draw order of 2-D content.
// A renderer has one material slot per sub-mesh it draws (`sharedMaterials()`); slot 0
// is the shared material.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Material.h"
#include "platform/engine/SceneObject.h"

namespace engine {

class Renderer : public Component {
public:
    bool visible() const { return isActiveAndEnabled(); }

    const std::shared_ptr<Material>& sharedMaterial() const { return sharedMaterial_; }
    void SetSharedMaterial(std::shared_ptr<Material> m) {
        sharedMaterial_ = std::move(m);
        ownsMaterial_ = false;
        if (slotCount_ == 0) slotCount_ = 1;
    }
    // The renderer's own material: a copy of the shared one made at the first call (null
    // when there is no shared material).
    const std::shared_ptr<Material>& material() {
        if (!ownsMaterial_ && sharedMaterial_) {
            sharedMaterial_ = std::make_shared<Material>(*sharedMaterial_);
            ownsMaterial_ = true;
        }
        return sharedMaterial_;
    }
    void SetMaterial(std::shared_ptr<Material> m) {
        sharedMaterial_ = std::move(m);
        ownsMaterial_ = sharedMaterial_ != nullptr;
        if (slotCount_ == 0) slotCount_ = 1;
    }

    // Every material slot in sub-mesh order (empty slots as null); none until a material
    // is set.
    std::vector<std::shared_ptr<Material>> sharedMaterials() const {
        std::vector<std::shared_ptr<Material>> all;
        for (size_t i = 0; i < slotCount_; ++i) all.push_back(sharedMaterialAt(i));
        return all;
    }
    // Replaces every slot; the array's length is the new slot count. Slot 0 is then a
    // shared material, no longer the renderer's own copy.
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
        slotCount_ = materials.size();
        sharedMaterial_ = materials.empty() ? nullptr : std::move(materials.front());
        ownsMaterial_ = false;
        more_.clear();
        for (size_t i = 1; i < materials.size(); ++i) more_.push_back(std::move(materials[i]));
    }
    size_t materialCount() const { return slotCount_; }
    // The material of slot i (the draws' way in: no copy of the array); null outside.
    const std::shared_ptr<Material>& sharedMaterialAt(size_t i) const {
        static const std::shared_ptr<Material> none;
        if (i == 0) return slotCount_ ? sharedMaterial_ : none;
        return i < slotCount_ ? more_[i - 1] : none;
    }

    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

private:
    std::shared_ptr<Material> sharedMaterial_;
    std::vector<std::shared_ptr<Material>> more_;  // slots 1 and up
    size_t slotCount_ = 0;
    bool ownsMaterial_ = false;
};

}  // namespace engine
