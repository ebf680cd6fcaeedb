/*
 * Declares the bundle-backed loader behind the common resource loader interface. It has no data
 * members of its own: asset keys are resolved through the bundle manager, and loads under way are
 * tracked in statics shared by the whole process.
 */
#pragma once
// Loads assets from the asset bundles the bundle manager has indexed.
#include <map>

#include "content/resources/IBXResourceLoader.h"
#include "foundation/singleton/Singleton.h"

namespace BX::Resource {

class BundleResourceLoader final : public IBXResourceLoader, public Singleton<BundleResourceLoader> {
public:
    bool IsReady() const override;
    // Null when no bundle holds path or nothing in the asset passes the type test.
    std::shared_ptr<engine::Asset> Load(std::string_view path, AssetTypeTest type) override;
    std::shared_ptr<std::vector<std::shared_ptr<engine::Asset>>> LoadAll(std::string_view path,
                                                                           AssetTypeTest type) override;
    void LoadAllInFolder(std::string_view folderPath, std::string_view extName, AssetTypeTest type,
                         std::vector<std::shared_ptr<engine::Asset>>& loadedObjects,
                         std::vector<std::string>& loadedPaths) override;
    // May return a wait object that an earlier request of the same path and type already holds, so
    // callers must not alter it.
    std::shared_ptr<Yield::WaitForAssetLoad> LoadAsync(const std::string& path, AssetTypeTest type) override;
    std::shared_ptr<Yield::WaitForAllAssetsLoad> LoadAllAsync(const std::string& path, AssetTypeTest type) override;
    bool Exists(std::string_view path) const override;
    void ForeachAllInFolder(std::string_view folderPath, std::string_view extName,
                            const std::function<void(const std::string&)>& action) override;

    // Loads in flight, per (asset key, type): shared by every request meanwhile.
    static size_t InFlight();

private:
    // Static, so a running routine does not depend on the loader object staying alive.
    static engine::Routine LoadRoutine(std::shared_ptr<Yield::WaitForAssetLoad> w, AssetTypeTest type);
    static engine::Routine LoadAllRoutine(std::shared_ptr<Yield::WaitForAllAssetsLoad> w, AssetTypeTest type);
};

}  // namespace BX::Resource
