#pragma once
// BX::Skeleton::BXSpineAtlasAsset: a runtime skeleton atlas: an atlas asset of the
// skeletal runtime whose single page (2048 x 2048, padding 2, RGBA8888, named
// "RuntimeAtlas") is made by the first PackSprite and filled on demand. It offers no
// atlas of its own (GetAtlas is none): its regions are reached only by path. Clear drops
// the page; the next PackSprite makes a new one. Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/skeleton/Atlas.h"
#include "presentation/skeleton/BxAtlasPage.h"

namespace BX::Skeleton {

class BXSpineAtlasAsset final : public skeleton::AtlasAsset {
public:
    static constexpr int kPageSize = 2048;
    static constexpr int kPadding = 2;

    // A new atlas whose material list holds a new copy of the material; no page yet.
    static std::shared_ptr<BXSpineAtlasAsset> CreateRuntimeInstance(const engine::Material& material);

    std::shared_ptr<BxAtlasRegion> PackSprite(const std::string& path);
    std::shared_ptr<BxAtlasRegion> GetRegion(std::string_view path) const;
    const std::shared_ptr<BxAtlasPage>& page() const { return _page; }

    std::shared_ptr<engine::Material> PrimaryMaterial() const override;
    std::vector<std::shared_ptr<engine::Material>> Materials() const override { return _materialList; }
    int MaterialCount() const override { return static_cast<int>(_materialList.size()); }
    bool IsLoaded() const override { return _page != nullptr; }
    void Clear() override;
    std::shared_ptr<skeleton::Atlas> GetAtlas() override { return nullptr; }

private:
    using skeleton::AtlasAsset::AtlasAsset;

    std::shared_ptr<BxAtlasPage> _page;
    std::vector<std::shared_ptr<engine::Material>> _materialList;
};

}  // namespace BX::Skeleton
