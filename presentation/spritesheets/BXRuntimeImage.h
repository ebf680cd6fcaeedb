#pragma once
// BX::UI::BXRuntimeImage: a UI image that shows a texture from a runtime sprite sheet,
// bound by asset path and sheet tag. It is a raw image: `texture` and `uvRect` are what
// it shows (the sheet and its rectangle, once bound), and a camera draws it as one.
//
// Enabled with a path, it binds itself to the tag's sheet; disabled, it unbinds (unless
// the application is quitting) and shows no texture, keeping path, tag and rectangle,
// so enabling it again binds it again. Load(path, tag) moves the binding: nothing when
// the path is the current one, whatever the tag. ForceSetToEmpty unbinds and forgets
// path and tag. Visible to scripts: Load, ForceSetToEmpty, mainTexture, texture,
// uvRect, SpritePath, SpriteTag. Main thread only.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Image.h"
#include "platform/render/RenderTexture.h"

namespace BX::SpritePacker {
class Packer;
class PackedSprite;
}  // namespace BX::SpritePacker

namespace BX::UI {

struct UIVertex {
    engine::Vector3 position;
    engine::Color color;
    engine::Vector2 uv;
};

// One quad: lower-left, upper-left, upper-right, lower-right; triangles (0, 1, 2) and
// (2, 3, 0).
struct QuadMesh {
    std::array<UIVertex, 4> vertices;
    std::array<int, 6> triangles{0, 1, 2, 2, 3, 0};
};

class BXRuntimeImage : public engine::RawImage {
public:
    // The texture shown: `texture`; else the material's main texture; else the UI's
    // white texture.
    std::shared_ptr<engine::Texture> mainTexture() const;
    const std::string& SpritePath() const { return m_SpritePath; }
    const std::string& SpriteTag() const { return m_SpriteTag; }

    void Load(std::string_view path, std::string_view tag);
    void ForceSetToEmpty();

    // The quad over the RectTransform's rectangle, in the image's colour, with the corners
    // of uvRect; none without a RectTransform.
    std::optional<QuadMesh> BuildMesh() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class SpritePacker::Packer;
    friend class SpritePacker::PackedSprite;
    // What the sheet does to its images: show a texture at a rectangle, or let the image
    // go (no texture, path or tag; the sheet has forgotten it already).
    void ShowSheet(std::shared_ptr<engine::Texture> sheet, engine::Rect uv);
    void DropSheetBinding();

    std::string m_SpritePath;
    std::string m_SpriteTag;
};

}  // namespace BX::UI
