#pragma once
// BXImageBase: the framework's image graphic. Beside the engine image's sprite and fill
// settings it carries its sprite information (the sprite's name in its sheet, the trim
// size the sprite had before its transparent border was cut, polygon mode, and a mask
// texture for split-alpha sprites, in the first or the second texture coordinate set)
// and builds its own mesh for the four image kinds. Where that information lives is the
// subclass's choice: BXImage keeps it on the component, BXImageCustom has its own.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Image.h"

namespace BX::UI {

class BXImageBase : public engine::Image {
public:
    // One quad of the mesh: a rectangle in the image's space (pivot at the centre) and
    // the part of the sprite it shows, as 0..1 coordinates of the sprite.
    struct Quad {
        engine::Rect rect;
        engine::Rect uv;
    };

    // The sprite's name; the sprite's own name by default ("" without a sprite).
    virtual std::string SpriteName() const;
    // The size before trimming; the sprite's size by default ((0, 0) without a sprite).
    virtual engine::Vector2 TrimSize() const;
    virtual bool PolygonMode() const { return false; }
    virtual std::shared_ptr<engine::Texture> Mask() const { return nullptr; }
    virtual bool MaskUV2() const { return false; }

    // The mesh for a rectangle of `size`: simple one quad; sliced nine, the corners
    // `border` wide (clamped to half the size); tiled one per whole or cut tile of the
    // trim size; filled the shown part (horizontal and vertical fills cut the quad,
    // radial ones keep it whole, as the shader cuts them). Empty without a sprite.
    std::vector<Quad> BuildMesh(engine::Vector2 size, float border = 0) const;
    // The material the image draws with: its own when set, else the split-alpha one
    // for a masked sprite ("UI/SplitAlpha" or "UI/SplitAlphaUV2"), else the default.
    std::string MaterialName() const;
};

}  // namespace BX::UI
