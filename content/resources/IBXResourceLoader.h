#pragma once
// Where the resource manager loads from. Every path is an asset key.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/resources/AssetTypes.h"
#include "content/resources/WaitForAssetLoad.h"

namespace BX::Resource {

class IBXResourceLoader {
public:
    virtual ~IBXResourceLoader() = default;
    virtual bool IsReady() const = 0;
    // The asset of that type at the key, or null.
    virtual std::shared_ptr<engine::Asset> Load(std::string_view path, AssetTypeTest type) = 0;
    // The asset and its sub-assets of that type, or null.
    virtual std::shared_ptr<std::vector<std::shared_ptr<engine::Asset>>> LoadAll(std::string_view path,
                                                                                   AssetTypeTest type) = 0;
    virtual void LoadAllInFolder(std::string_view folderPath, std::string_view extName, AssetTypeTest type,
                                 std::vector<std::shared_ptr<engine::Asset>>& loadedObjects,
                                 std::vector<std::string>& loadedPaths) = 0;
    virtual std::shared_ptr<Yield::WaitForAssetLoad> LoadAsync(const std::string& path, AssetTypeTest type) = 0;
    virtual std::shared_ptr<Yield::WaitForAllAssetsLoad> LoadAllAsync(const std::string& path, AssetTypeTest type) = 0;
    virtual bool Exists(std::string_view path) const = 0;
    virtual void ForeachAllInFolder(std::string_view folderPath, std::string_view extName,
                                    const std::function<void(const std::string&)>& action) = 0;
};

}  // namespace BX::Resource
