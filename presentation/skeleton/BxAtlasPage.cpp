/*
 * Packs single images into one shared render texture at run time. Pack loads an image, reserves a
 * rectangle through the packer, records the region under its path, copies the pixels with a shared
 * material and schedules the source's unloading. The render texture appears with the first copy
 * and is then shown through the primary material. Clear ends the page's use, because the packer is
 * not made again.
 */
#include "presentation/skeleton/BxAtlasPage.h"

#include "content/resources/ResourceManager.h"
#include "foundation/framedriver/CoroutineManager.h"
#include "platform/engine/Log.h"
#include "presentation/spritesheets/SheetCopy.h"

namespace BX::Skeleton {

BxAtlasPage::BxAtlasPage(std::string atlasName, int width, int height, int padding, skeleton::Format format,
                         std::shared_ptr<engine::Material> material)
    : _padding(padding), _primaryMaterial(std::move(material)) {
    minFilter = magFilter = skeleton::TextureFilter::Linear;
    uWrap = vWrap = skeleton::TextureWrap::ClampToEdge;
    name = std::move(atlasName);
    this->format = format;
    this->width = width;
    this->height = height;
    _packer = std::make_unique<PagePacker>(width, height, padding);
}

engine::Material* BxAtlasPage::CopyMaterial() {
    // One material serves all pages and is never destroyed. A failed creation is not remembered,
    // so the next call tries again and logs again.
    static auto& material = *new std::shared_ptr<engine::Material>;
    if (!material) material = SpritePacker::MakeCopyMaterial("AtlasCopy");
    if (!material) engine::Log::Error("[Packer] shader not found");
    return material.get();
}

std::shared_ptr<BxAtlasRegion> BxAtlasPage::Pack(const std::string& path) {
    ResourceManager* resources = ResourceManager::Instance();
    std::shared_ptr<engine::Texture2D> texture = resources ? resources->Load<engine::Texture2D>(path, false) : nullptr;
    if (!texture || texture->width() <= 0 || texture->height() <= 0) {
        engine::Log::Warning("[Packer] " + path + " not found");
        return nullptr;
    }
    // Checked against the bare page size; an image that passes can still find no room in the
    // packer.
    if (texture->width() > width || texture->height() > height) {
        engine::Log::Error("[Packer] A texture size is bigger than the sprite sheet size!");
        return nullptr;
    }
    // Checked before packing, so a missing shader records no region and takes no space.
    if (!CopyMaterial()) return nullptr;
    std::optional<BxAtlasRegion> placed = PackRegion(texture->width(), texture->height());
    if (!placed) return nullptr;
    auto region = std::make_shared<BxAtlasRegion>(std::move(*placed));
    region->page = weak_from_this();
    region->name = path;
    region->rotate = false;
    region->degrees = 0;
    region->width = region->originalWidth = texture->width();
    region->height = region->originalHeight = texture->height();
    // Packing a path again takes a new rectangle and replaces the map entry; callers holding the
    // earlier region keep it.
    _packedSprites.insert_or_assign(path, region);
    CopyTex2RT(*texture, *region);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // The inset keeps linear filtering from picking up neighbouring images. A 64 x 32 region at 0,
    // 0 on a 2048 page gets u 1/2048, u2 63/2048, v 31/2048 and v2 1/2048.
    region->u = static_cast<float>(region->x + 1) / w;
    region->v = static_cast<float>(region->y + region->height - 1) / h;
    region->u2 = static_cast<float>(region->x + region->width - 1) / w;
    region->v2 = static_cast<float>(region->y + 1) / h;
    region->ReferenceCount += 1;
    // The page holds the only copy of the pixels now, as the sprite sheets do.
    if (CoroutineManager* coroutines = CoroutineManager::Instance())
        coroutines->PlayNextFrame([path] {
            // The manager is fetched again because it may be gone by the next frame.
            if (ResourceManager* rm = ResourceManager::Instance()) rm->Unload(path);
        });
    return region;
}

std::shared_ptr<BxAtlasRegion> BxAtlasPage::GetRegion(std::string_view path) const {
    auto it = _packedSprites.find(path);
    return it == _packedSprites.end() ? nullptr : it->second;
}

std::optional<BxAtlasRegion> BxAtlasPage::PackRegion(int width, int height) {
    // After Clear there is no packer, so each later request gets none.
    if (!_packer) return std::nullopt;
    return _packer->PackRectangle(width, height);
}

bool BxAtlasPage::CopyTex2RT(engine::Texture2D& texture, const BxAtlasRegion& region) {
    if (!_renderTexture)
        _renderTexture = SpritePacker::MakeSheetTexture(width, height, engine::render::RenderTextureFormat::ARGB32,
                                                        "PackedSheet[" + name + "]");
    engine::Material* material = CopyMaterial();
    if (!material ||
        !SpritePacker::CopyIntoRectangle(texture, *_renderTexture, *material, region.x, region.y, region.width,
                                         region.height))
        return false;
    // Set only after a successful copy, so the material does not show a sheet that is still empty.
    if (_primaryMaterial) _primaryMaterial->SetMainTexture(_renderTexture);
    rendererObject = _primaryMaterial;
    return true;
}

void BxAtlasPage::Clear() {
    // The material lets go of the texture before it is destroyed, so it is not left pointing at a
    // dead one.
    if (_primaryMaterial) _primaryMaterial->SetMainTexture(nullptr);
    if (_renderTexture) {
        _renderTexture->Release();
        engine::DestroyAsset(_renderTexture);
        _renderTexture.reset();
    }
    _packer.reset();
    _packedSprites.clear();
}

}  // namespace BX::Skeleton
