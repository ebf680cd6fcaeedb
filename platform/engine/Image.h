#pragma once
// A UI image: the component that would draw a sprite through a material. Without a
// material of its own (nullptr) it draws with the UI's default material.
#include <memory>

#include "platform/engine/Material.h"
#include "platform/engine/SceneObject.h"

namespace engine {

class Image : public Component {
public:
    const std::shared_ptr<Material>& material() const { return material_; }
    void SetMaterial(std::shared_ptr<Material> material) { material_ = std::move(material); }

private:
    std::shared_ptr<Material> material_;
};

}  // namespace engine
