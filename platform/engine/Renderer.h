#pragma once
// A renderer: the component that draws its object. Its enabled flag
// (Component::SetEnabled) is the engine's "renderer.enabled", and visible() adds the
// object's activity. It draws with a shared material; `material()` gives the renderer
// its own copy on first use (the engine's renderer.material), after which the shared
// material is that copy. Sorting layer and order decide the draw order of 2-D content.
#include <memory>
#include <string>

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
    }

    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

private:
    std::shared_ptr<Material> sharedMaterial_;
    bool ownsMaterial_ = false;
};

}  // namespace engine
