#pragma once
// Atlas texts and the atlas asset made from one.
//
// An atlas text lists pages and their regions, one "key: value" line each; blank lines
// and lines starting with '#' are skipped, spaces around keys and values are trimmed.
//   page: skin1.png            starts a page (the name of its texture file)
//   size: 512, 512             page size in pixels (default: its texture's size)
//   format: RGBA8888           Alpha | Intensity | LuminanceAlpha | RGB565 | RGBA4444 |
//                              RGB888 | RGBA8888 (default RGBA8888)
//   filter: Linear, Linear     minification, magnification (default Nearest, Nearest)
//   wrap: ClampToEdge, Repeat  horizontal, vertical: MirroredRepeat | ClampToEdge | Repeat
//   region: hat                starts a region of the last page
//   xy: 0, 0                   its corner in pixels from the page's top left
//   size: 64, 64               its size (as packed, before rotation)
//   orig: 70, 70               untrimmed size (default: size)
//   offset: 3, 3               trimmed whitespace left and below (default 0, 0)
//   rotate: true               packed turned a quarter clockwise (also 90; false, 0)
//   index: -1                  frame index of a sequence (default -1)
//   split: l, r, t, b          nine-patch splits; pad: l, r, t, b its pads
// A key a record does not have, a number that does not parse or a region before any page
// makes the whole text invalid: nothing is read, and the error names the line.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Material.h"
#include "platform/skeleton/Atlas.h"

namespace skeleton {

// The material that draws a page, by the page's texture file name (null: the page draws
// nothing).
using PageMaterials = std::function<std::shared_ptr<engine::Material>(const std::string& pageName)>;

// The atlas of the text, or null with `error` set.
std::shared_ptr<Atlas> ReadAtlasText(std::string_view text, const PageMaterials& materials, std::string* error);

// An atlas asset made from an atlas text and its page textures: one material per
// texture, a copy of the given material showing it. A page draws with the material of
// the texture named like its file without the extension ("skin1.png": "skin1"), else,
// when there is a single texture, with that one. The atlas is read at once when asked
// to initialise, else at the first GetAtlas; a text that does not read is logged and
// gives none.
class AtlasTextAsset final : public AtlasAsset {
public:
    static std::shared_ptr<AtlasTextAsset> CreateRuntimeInstance(
        std::shared_ptr<engine::TextAsset> atlasText, std::vector<std::shared_ptr<engine::Texture2D>> textures,
        const engine::Material& material, bool initialize);

    std::shared_ptr<engine::Material> PrimaryMaterial() const override;
    std::vector<std::shared_ptr<engine::Material>> Materials() const override { return materials_; }
    int MaterialCount() const override { return static_cast<int>(materials_.size()); }
    bool IsLoaded() const override { return atlas_ != nullptr; }
    // Forgets the atlas (the next GetAtlas reads the text again); the materials stay.
    void Clear() override { atlas_.reset(); }
    std::shared_ptr<Atlas> GetAtlas() override;

private:
    using AtlasAsset::AtlasAsset;
    std::shared_ptr<engine::Material> PageMaterial(const std::string& pageName);

    std::shared_ptr<engine::TextAsset> text_;
    std::vector<std::shared_ptr<engine::Texture2D>> textures_;
    std::vector<std::shared_ptr<engine::Material>> materials_;  // one per texture, in order
    std::shared_ptr<Atlas> atlas_;
};

}  // namespace skeleton
