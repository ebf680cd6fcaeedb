#pragma once
// BX::Skeleton::BxAtlasPage: the page of a runtime skeleton atlas: a render texture
// named "PackedSheet[" + page name + "]", filled on demand with skin-part images placed
// by the shared free-rectangle packer (without the touch slack of the sprite sheets and
// without pooled size requests). A page never gives space back: a full page answers
// none. Each packed image becomes a region whose texture coordinates keep a one-pixel
// inset on every side, with the vertical pair swapped (v is the region's top). The
// source texture is unloaded at the next frame after its copy. Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Material.h"
#include "platform/render/RenderTexture.h"
#include "platform/skeleton/Atlas.h"
#include "presentation/skeleton/BxAtlasRegion.h"

namespace BX::Skeleton {

struct PagePacking {
    static constexpr int kTouchSlack = 0;
    static constexpr bool kPoolSizes = false;
};

using PagePacker = SpritePacker::FreeRectanglePacker<BxAtlasRegion, PagePacking>;

class BxAtlasPage : public skeleton::AtlasPage {
public:
    BxAtlasPage(std::string atlasName, int width, int height, int padding, skeleton::Format format,
                std::shared_ptr<engine::Material> material);

    // The new region of the image at the path, or none (missing, too large, no space,
    // no copy shader).
    std::shared_ptr<BxAtlasRegion> Pack(const std::string& path);
    // The region packed for the path, or none.
    std::shared_ptr<BxAtlasRegion> GetRegion(std::string_view path) const;
    std::optional<BxAtlasRegion> PackRegion(int width, int height);
    bool CopyTex2RT(engine::Texture2D& texture, const BxAtlasRegion& region);
    // Drops every region and the pixels; the primary material shows no texture.
    void Clear();

    int padding() const { return _padding; }
    const std::shared_ptr<engine::render::RenderTexture>& renderTexture() const { return _renderTexture; }
    const std::shared_ptr<engine::Material>& primaryMaterial() const { return _primaryMaterial; }
    const PagePacker* packer() const { return _packer.get(); }
    size_t regionCount() const { return _packedSprites.size(); }

    // The copy material of every page (not the sheets' one); nullptr (logged) while the
    // shader "Hidden/Copy" is missing.
    static engine::Material* CopyMaterial();

private:
    int _padding;
    std::unique_ptr<PagePacker> _packer;
    std::map<std::string, std::shared_ptr<BxAtlasRegion>, std::less<>> _packedSprites;
    std::shared_ptr<engine::render::RenderTexture> _renderTexture;
    std::shared_ptr<engine::Material> _primaryMaterial;
};

}  // namespace BX::Skeleton
