/*
 * Creates skeleton data assets and reads their data on demand through SkeletonFile. A successful
 * read is kept and shared by later callers.
 */
#include "platform/skeleton/SkeletonDataAsset.h"

#include "platform/engine/Log.h"
#include "platform/skeleton/SkeletonFile.h"

namespace skeleton {

std::shared_ptr<SkeletonDataAsset> SkeletonDataAsset::CreateRuntimeInstance(
    std::shared_ptr<engine::TextAsset> skeletonFile, std::vector<std::shared_ptr<AtlasAsset>> atlasAssets,
    bool initialize, float scale) {
    // The name is taken from the file before the pointer is moved into the asset. A failed read
    // with initialize still returns the asset, just without data.
    std::shared_ptr<SkeletonDataAsset> asset(
        new SkeletonDataAsset(skeletonFile ? skeletonFile->name() + "_SkeletonData" : "SkeletonData"));
    asset->file_ = std::move(skeletonFile);
    asset->atlases_ = std::move(atlasAssets);
    asset->scale_ = scale;
    if (initialize) asset->GetSkeletonData(false);
    return asset;
}

std::shared_ptr<SkeletonData> SkeletonDataAsset::GetSkeletonData(bool quiet) {
    if (data_) return data_;
    if (!file_) {
        if (!quiet) engine::Log::Error("[Skeleton] skeleton data asset " + name() + " has no skeleton file");
        return nullptr;
    }
    std::string error;
    // A failure is not remembered: data_ stays null, so the next call reads the file again and,
    // unless quiet, logs again.
    data_ = SkeletonFile::Read(file_->bytes(), atlases_, scale_, &error);
    if (!data_ && !quiet) engine::Log::Error("[Skeleton] skeleton file " + file_->name() + " does not read: " + error);
    return data_;
}

}  // namespace skeleton
