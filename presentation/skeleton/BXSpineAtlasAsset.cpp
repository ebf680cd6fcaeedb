/*
 * Wraps one lazily made atlas page: PackSprite creates it and passes images on, and GetRegion
 * finds nothing before that.
 */
#include "presentation/skeleton/BXSpineAtlasAsset.h"

namespace BX::Skeleton {

std::shared_ptr<BXSpineAtlasAsset> BXSpineAtlasAsset::CreateRuntimeInstance(const engine::Material& material) {
    std::shared_ptr<BXSpineAtlasAsset> asset(new BXSpineAtlasAsset("RuntimeAtlas"));
    // The page sets its texture on this copy, so the caller's material stays unchanged.
    asset->_materialList.push_back(std::make_shared<engine::Material>(material));
    return asset;
}

std::shared_ptr<BxAtlasRegion> BXSpineAtlasAsset::PackSprite(const std::string& path) {
    if (!_page)
        _page = std::make_shared<BxAtlasPage>("RuntimeAtlas", kPageSize, kPageSize, kPadding, skeleton::Format::RGBA8888,
                                              PrimaryMaterial());
    return _page->Pack(path);
}

std::shared_ptr<BxAtlasRegion> BXSpineAtlasAsset::GetRegion(std::string_view path) const {
    return _page ? _page->GetRegion(path) : nullptr;
}

std::shared_ptr<engine::Material> BXSpineAtlasAsset::PrimaryMaterial() const {
    return _materialList.empty() ? nullptr : _materialList.front();
}

void BXSpineAtlasAsset::Clear() {
    if (_page) _page->Clear();
    // The material list stays, so a page made later uses the same material again.
    _page.reset();
}

}  // namespace BX::Skeleton
