#pragma once
// A skeleton data asset: a skeleton file, the atlas assets its attachments are drawn
// from and the scale its lengths are read at. The skeleton data is read from the file on
// first use and kept until Clear, after which the next use reads it again (a fresh data
// set: changes made to the old one are gone). The list of atlases is the asset's own
// copy: growing a caller's list later does not reach it.
#include <memory>
#include <vector>

#include "platform/engine/Asset.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/SkeletonData.h"

namespace skeleton {

class SkeletonDataAsset final : public engine::Asset {
public:
    // With `initialize` the data is read at once.
    static std::shared_ptr<SkeletonDataAsset> CreateRuntimeInstance(
        std::shared_ptr<engine::TextAsset> skeletonFile, std::vector<std::shared_ptr<AtlasAsset>> atlasAssets,
        bool initialize, float scale);

    // The data, read on first use; none when there is no file or it does not read
    // (logged once per read, unless quiet).
    std::shared_ptr<SkeletonData> GetSkeletonData(bool quiet = false);
    bool IsLoaded() const { return data_ != nullptr; }
    void Clear() { data_.reset(); }

    const std::shared_ptr<engine::TextAsset>& skeletonFile() const { return file_; }
    const std::vector<std::shared_ptr<AtlasAsset>>& atlasAssets() const { return atlases_; }
    float scale() const { return scale_; }

private:
    using engine::Asset::Asset;

    std::shared_ptr<engine::TextAsset> file_;
    std::vector<std::shared_ptr<AtlasAsset>> atlases_;
    float scale_ = 1;
    std::shared_ptr<SkeletonData> data_;
};

}  // namespace skeleton
