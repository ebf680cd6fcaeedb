#pragma once
// The one door to assets: relative asset paths in, cached assets out.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "content/cache/ResourceCache.h"
#include "content/resources/IBXResourceLoader.h"
#include "foundation/singleton/SingletonManager.h"

namespace BX {

class ResourceManager final : public SingletonManager<ResourceManager> {
public:
    bool IsReady() const { return m_ResourceLoader && m_ResourceLoader->IsReady(); }
    bool EnableLoad = true;

    // The asset cached or loaded under the relative path (cache hits ignore the type).
    std::shared_ptr<engine::Asset> Load(std::string_view path, bool needCache,
                                        Resource::AssetTypeTest type = &Resource::IsAssetOf<engine::Asset>);
    template <class T>
    std::shared_ptr<T> Load(std::string_view path, bool needCache = true) {
        return std::dynamic_pointer_cast<T>(Load(path, needCache, &Resource::IsAssetOf<T>));
    }
    bool Exists(std::string_view path);
    void Unload(std::string_view path);

    void LoadAllInFolder(std::string_view folder, std::string_view ext, bool needCache, Resource::AssetTypeTest type,
                         std::vector<std::shared_ptr<engine::Asset>>& objects, std::vector<std::string>* paths = nullptr);
    void ForeachAllInFolder(std::string_view folder, std::string_view ext,
                            const std::function<void(const std::string&)>& action);

    // Bytes of a text asset, from its scrambled "_e.bytes" twin (unscrambled) when the
    // twin exists; nullopt when neither can be had.
    std::optional<std::vector<uint8_t>> LoadEncryptBytes(std::string_view path);
    // Those bytes as UTF-8 text (a BOM is kept); nullopt for none or empty.
    std::optional<std::string> LoadEncryptText(std::string_view path);
    // The device path of a raw file of the manifest in force.
    std::shared_ptr<const std::string> GetNoPackPath(const std::string& name) const;

    std::shared_ptr<engine::Sprite> LoadSprite(std::string_view sheet, std::string_view sprite, bool needCache);
    std::shared_ptr<engine::Sprite> LoadSpriteFromSpriteAtlas(std::string_view atlas, std::string_view sprite,
                                                              bool needCache);

    std::shared_ptr<Yield::WaitForAssetLoad> LoadAsync(std::string_view path, bool needCache,
                                                       Resource::AssetTypeTest type = &Resource::IsAssetOf<engine::Asset>);
    std::shared_ptr<Yield::WaitForAssetLoad> LoadSpriteAsync(std::string_view sheet, std::string_view sprite,
                                                             bool needCache);

    void ShrinkCache() { m_ResourceCache->ShrinkAllAssetCache(); }
    void ClearData() { m_ResourceCache->ClearAllAssetCache(); }
    void OnLoadAsset(std::string_view path);

    const std::string& GetFullPath(std::string_view path);
    const std::string& GetFullSpritePath(std::string_view sheet, std::string_view sprite);
    std::shared_ptr<engine::Sprite> ProcessLoadedAtlas(std::string_view sheet, const std::string& key,
                                                       const std::vector<std::shared_ptr<engine::Asset>>* sprites,
                                                       bool needCache);

    Resource::ResourceCache& cache() { return *m_ResourceCache; }
    // Tests may put another loader in.
    void SetLoader(Resource::IBXResourceLoader* loader) { m_ResourceLoader = loader; }

protected:
    void Awake() override;

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unique_ptr<Resource::ResourceCache> m_ResourceCache;
    Resource::IBXResourceLoader* m_ResourceLoader = nullptr;
    std::unordered_map<std::string, std::string, Hash, std::equal_to<>> m_CommonPathDict;
    std::unordered_map<std::string, std::string, Hash, std::equal_to<>> m_SpritePathDict;  // sheet + '\0' + sprite
    std::string spriteKeyScratch_;
};

}  // namespace BX
