#pragma once
// UI images: `Image` draws a sprite tinted by a colour through a material (without a
// material of its own, nullptr, it draws with the UI's default material); `RawImage`
// draws a whole texture, or the part of it in uvRect. Both can be ray-cast targets.
// A filled image shows only the part `fillAmount` (0..1) of its sprite, growing from
// `fillOrigin` along `fillMethod`; the other kinds show the whole sprite.
#include <algorithm>
#include <memory>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Material.h"
#include "platform/engine/SceneObject.h"

namespace engine {

class Image : public Component {
public:
    enum class Type : int { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod : int { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

    const std::shared_ptr<Material>& material() const { return material_; }
    void SetMaterial(std::shared_ptr<Material> material) { material_ = std::move(material); }

    std::shared_ptr<Sprite> sprite;
    Color color = Color::white();
    bool raycastTarget = true;

    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;  // the edge or corner it grows from, by fill method
    bool fillClockwise = true;
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount) { fillAmount_ = amount >= 0 ? std::min(amount, 1.0f) : 0.0f; }  // NaN: 0

private:
    std::shared_ptr<Material> material_;
    float fillAmount_ = 1;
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
