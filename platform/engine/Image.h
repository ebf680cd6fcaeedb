#pragma once
// UI images: `Image` draws a sprite tinted by a colour through a material (without a
// material of its own, nullptr, it draws with the UI's default material); `RawImage`
// draws a whole texture, or the part of it in uvRect. Both can be ray-cast targets.
#include <memory>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Material.h"
#include "platform/engine/SceneObject.h"

namespace engine {

class Image : public Component {
public:
    const std::shared_ptr<Material>& material() const { return material_; }
    void SetMaterial(std::shared_ptr<Material> material) { material_ = std::move(material); }

    std::shared_ptr<Sprite> sprite;
    Color color = Color::white();
    bool raycastTarget = true;

private:
    std::shared_ptr<Material> material_;
};

class RawImage : public Component {
public:
    std::shared_ptr<Texture> texture;
    Rect uvRect{0, 0, 1, 1};
    Color color = Color::white();
    bool raycastTarget = true;
    std::shared_ptr<Material> material;
};

}  // namespace engine
