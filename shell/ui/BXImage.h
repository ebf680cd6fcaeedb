#pragma once
// The game's UI image: the framework's image graphic whose sprite information is set on
// the component: a mask texture for split-alpha sprites (the mask in the first or the
// second texture coordinate set), polygon mode, the trim size and the sprite name (each
// left empty, the sprite's own).
#include <memory>
#include <string>

#include "shell/ui/BXImageBase.h"

namespace BX::UI {

class BXImage : public BXImageBase {
public:
    std::shared_ptr<engine::Texture> MaskTexture;
    bool MaskInUV2 = false;
    bool polygonMode = false;
    engine::Vector2 trimSize{};  // (0, 0): the sprite's size
    std::string spriteName;      // empty: the sprite's name

    std::string SpriteName() const override { return spriteName.empty() ? BXImageBase::SpriteName() : spriteName; }
    engine::Vector2 TrimSize() const override {
        return trimSize.x > 0 && trimSize.y > 0 ? trimSize : BXImageBase::TrimSize();
    }
    bool PolygonMode() const override { return polygonMode; }
    std::shared_ptr<engine::Texture> Mask() const override { return MaskTexture; }
    bool MaskUV2() const override { return MaskInUV2; }
};

}  // namespace BX::UI
