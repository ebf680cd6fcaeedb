/*
 * Turns relative asset paths into lower-case loader keys, answers from the cache where it can, and
 * otherwise asks the loader and hands the result to the cache. Single assets are cached under the
 * path the caller gave, sprites under a sheet/sprite key. The asynchronous loads take the same
 * route but finish in a coroutine on this component, which fills the wait object the caller
 * already holds. Awake creates the cache that the loads use without a null check, so it must have
 * run first.
 */
#include "content/resources/ResourceManager.h"

#include "content/bundles/BundleManager.h"
#include "content/packed/Encryption.h"
#include "content/resources/BXSpritesInfo.h"
#include "content/resources/BundleResourceLoader.h"
#include "foundation/debug/Debug.h"
#include "foundation/performance/PerformanceManager.h"
#include "foundation/text/AsciiCase.h"

#include <nlohmann/json.hpp>

namespace BX {
namespace {

void LowerInPlace(std::string& s) { Text::AsciiLowerInPlace(s); }

bool IsTemplate(const std::shared_ptr<engine::Asset>& a) {
    auto d = std::dynamic_pointer_cast<engine::DataAsset>(a);
    return d && d->type() == engine::AssetType::Template;
}

// A wait object that is ready when made.
std::shared_ptr<Yield::WaitForAssetLoad> Ready(std::string path, std::shared_ptr<engine::Asset> asset) {
    auto w = std::make_shared<Yield::WaitForAssetLoad>(std::move(path));
    w->Resource = std::move(asset);
    w->Ready = true;
    return w;
}

}  // namespace

void ResourceManager::Awake() {
    SingletonManager<ResourceManager>::Awake();
    m_ResourceCache = std::make_unique<Resource::ResourceCache>(PerformanceManager::Instance()->ResourceData());
    // The loader is a raw pointer this class does not own; it must outlive its use here. Several
    // methods accept null for it and then find nothing.
    m_ResourceLoader = Resource::BundleResourceLoader::Instance();
    EnableLoad = true;
}

// Memoises the key, so "UI/Icons/Coin" becomes "assets/bxresources/ui/icons/coin" once and later
// calls only look it up. The reference stays good while the manager lives: entries are not erased,
// and unordered_map does not move its elements when it grows.
const std::string& ResourceManager::GetFullPath(std::string_view path) {
    if (auto it = m_CommonPathDict.find(path); it != m_CommonPathDict.end()) return it->second;
    std::string key = "Assets/BXResources/" + std::string(path);
    LowerInPlace(key);
    return m_CommonPathDict.emplace(std::string(path), std::move(key)).first->second;
}

// The zero between the names keeps pairs apart in the memo: without it "ab" + "c" and "a" + "bc"
// would share one entry, though their keys are "ab/c" and "a/bc". The scratch string is a member
// so that its buffer is reused between calls, which also means two threads must not call this at
// once.
const std::string& ResourceManager::GetFullSpritePath(std::string_view sheet, std::string_view sprite) {
    spriteKeyScratch_.assign(sheet);
    spriteKeyScratch_.push_back('\0');
    spriteKeyScratch_.append(sprite);
    if (auto it = m_SpritePathDict.find(spriteKeyScratch_); it != m_SpritePathDict.end()) return it->second;
    std::string key = std::string(sheet) + "/" + std::string(sprite);
    LowerInPlace(key);
    return m_SpritePathDict.emplace(spriteKeyScratch_, std::move(key)).first->second;
}

// The type test reaches only the loader. A cache hit comes back whatever its type, and the typed
// overload's cast then turns a mismatch into null. A failed load is handed to the cache as null
// too.
std::shared_ptr<engine::Asset> ResourceManager::Load(std::string_view path, bool needCache, Resource::AssetTypeTest type) {
    std::shared_ptr<engine::Asset> asset;
    if (m_ResourceCache->GetResource(path, needCache, asset)) return asset;
    asset = m_ResourceLoader ? m_ResourceLoader->Load(GetFullPath(path), type) : nullptr;
    m_ResourceCache->AddResource(path, asset, needCache);
    return asset;
}

bool ResourceManager::Exists(std::string_view path) {
    std::shared_ptr<engine::Asset> asset;
    // A cache hit settles the answer: an entry that is null or whose asset was destroyed counts as
    // missing, and the loader is not asked.
    if (m_ResourceCache->GetResource(path, false, asset)) return asset && engine::IsLive(asset.get());
    return m_ResourceLoader && m_ResourceLoader->Exists(GetFullPath(path));
}

void ResourceManager::Unload(std::string_view path) {
    std::shared_ptr<engine::Asset> asset;
    // The entry leaves the cache before the asset is destroyed, so the cache does not keep a dead
    // one. Templates are dropped from the cache but not destroyed.
    if (m_ResourceCache->RemoveResource(path, asset) && asset && !IsTemplate(asset)) engine::DestroyAsset(asset);
}

void ResourceManager::LoadAllInFolder(std::string_view folder, std::string_view ext, bool needCache,
                                      Resource::AssetTypeTest type, std::vector<std::shared_ptr<engine::Asset>>& objects,
                                      std::vector<std::string>* paths) {
    std::vector<std::string> local;
    std::vector<std::string>& keys = paths ? *paths : local;
    if (!m_ResourceLoader) return;
    // The caller's vectors may already hold entries, of different counts, so new items are paired
    // from each old end. With 2 objects and no paths beforehand, keys[0] belongs to objects[2].
    size_t first = objects.size();
    size_t firstKey = keys.size();
    m_ResourceLoader->LoadAllInFolder(folder, ext, type, objects, keys);
    for (size_t i = 0; i + firstKey < keys.size() && i + first < objects.size(); ++i)
        m_ResourceCache->AddResource(keys[i + firstKey], objects[i + first], needCache);
}

void ResourceManager::ForeachAllInFolder(std::string_view folder, std::string_view ext,
                                         const std::function<void(const std::string&)>& action) {
    if (m_ResourceLoader) m_ResourceLoader->ForeachAllInFolder(folder, ext, action);
}

std::optional<std::vector<uint8_t>> ResourceManager::LoadEncryptBytes(std::string_view path) {
    if (auto twin = Util::Encryption::TwinName(path); twin && Exists(*twin)) {
        auto t = Load<engine::TextAsset>(*twin, false);
        // A twin that exists but does not load as text ends the call; the plain asset is not
        // tried.
        if (!t) return std::nullopt;
        std::vector<uint8_t> bytes = t->bytes();
        Util::Encryption::ProcessBytes(bytes);
        engine::DestroyAsset(t);
        return bytes;
    }
    auto t = Load<engine::TextAsset>(path, false);
    if (!t) return std::nullopt;
    // The bytes are copied out first, since the asset is destroyed before returning.
    std::vector<uint8_t> bytes = t->bytes();
    engine::DestroyAsset(t);
    return bytes;
}

std::optional<std::string> ResourceManager::LoadEncryptText(std::string_view path) {
    auto bytes = LoadEncryptBytes(path);
    if (!bytes || bytes->empty()) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::shared_ptr<const std::string> ResourceManager::GetNoPackPath(const std::string& name) const {
    auto& manifest = BundleManager::Instance()->bundleManifest;
    if (!manifest) return nullptr;
    auto rec = manifest->GetBundleData(name);
    return rec ? rec->BundlePath() : nullptr;
}

// Caches every sprite of the sheet, not just the wanted one, and does so with caching on whatever
// the caller asked. Names are compared as lower-case keys, so "Floor" matches "floor"; if two
// sprites share a key, the later one is returned.
std::shared_ptr<engine::Sprite> ResourceManager::ProcessLoadedAtlas(
    std::string_view sheet, const std::string& key, const std::vector<std::shared_ptr<engine::Asset>>* sprites, bool) {
    if (!sprites) return nullptr;
    std::shared_ptr<engine::Sprite> found;
    std::string want = key;  // GetFullSpritePath below may rehash the memo
    for (const auto& a : *sprites) {
        auto s = std::dynamic_pointer_cast<engine::Sprite>(a);
        if (!s) continue;
        const std::string& own = GetFullSpritePath(sheet, s->name());
        m_ResourceCache->AddResource(own, s, true);
        if (own == want) found = s;
    }
    return found;
}

std::shared_ptr<engine::Sprite> ResourceManager::LoadSprite(std::string_view sheetIn, std::string_view sprite,
                                                            bool needCache) {
    // The hit path builds no string: only a guessed sheet name needs storage of its own.
    std::string guessed;
    std::string_view sheet = sheetIn;
    if (sheet.empty()) {
        guessed = BXSpritesInfo::GuessSheetname(sprite).value_or("");
        if (guessed.empty()) return nullptr;
        sheet = guessed;
    }
    const std::string& key = GetFullSpritePath(sheet, sprite);
    std::shared_ptr<engine::Sprite> hit;
    if (m_ResourceCache->GetResource(key, needCache, hit)) return hit;
    std::string keyCopy = key;
    // A miss loads the whole sheet, so its other sprites reach the cache along with this one.
    auto sprites = m_ResourceLoader ? m_ResourceLoader->LoadAll(GetFullPath(sheet), &Resource::IsAssetOf<engine::Sprite>)
                                    : nullptr;
    if (!sprites || sprites->empty()) return nullptr;
    return ProcessLoadedAtlas(sheet, keyCopy, sprites.get(), false);
}

// Finds a sprite through the sheets an atlas lists and caches only that sprite, under
// atlas/sprite. LoadSprite uses sheet/sprite, so the same sprite may be cached under both keys.
std::shared_ptr<engine::Sprite> ResourceManager::LoadSpriteFromSpriteAtlas(std::string_view atlas,
                                                                           std::string_view sprite, bool needCache) {
    std::string key = GetFullSpritePath(atlas, sprite);
    std::shared_ptr<engine::Sprite> hit;
    if (m_ResourceCache->GetResource(key, needCache, hit)) return hit;
    std::string full = GetFullPath(atlas);
    std::shared_ptr<engine::DataAsset> atlasAsset;
    std::shared_ptr<engine::Asset> cached;
    if (m_ResourceCache->GetResource(full, false, cached)) {
        atlasAsset = std::dynamic_pointer_cast<engine::DataAsset>(cached);
    } else if (m_ResourceLoader) {
        atlasAsset = std::dynamic_pointer_cast<engine::DataAsset>(m_ResourceLoader->Load(full, &Resource::IsAssetOf<engine::DataAsset>));
    }
    if (!atlasAsset || atlasAsset->type() != engine::AssetType::SpriteAtlas) return nullptr;
    // A sprite atlas names the sheets whose sprites it packs: {"sheets": ["UI/A.png", ...]}.
    std::shared_ptr<engine::Sprite> found;
    // With exceptions off, malformed JSON gives a discarded value that is not an object, and the
    // call ends in null.
    auto doc = nlohmann::json::parse(atlasAsset->json(), nullptr, false);
    if (doc.is_object() && doc.contains("sheets") && doc["sheets"].is_array()) {
        for (const auto& sheet : doc["sheets"]) {
            // The first sheet with a match wins and later ones are not loaded. The name must match
            // exactly, case included.
            if (!sheet.is_string() || found) continue;
            auto sprites = m_ResourceLoader ? m_ResourceLoader->LoadAll(GetFullPath(sheet.get<std::string>()),
                                                                       &Resource::IsAssetOf<engine::Sprite>)
                                            : nullptr;
            if (!sprites) continue;
            for (auto& a : *sprites)
                if (a->name() == sprite) found = std::dynamic_pointer_cast<engine::Sprite>(a);
        }
    }
    if (!found) return nullptr;
    m_ResourceCache->AddResource(key, found, needCache);
    return found;
}

std::shared_ptr<Yield::WaitForAssetLoad> ResourceManager::LoadAsync(std::string_view path, bool needCache,
                                                                    Resource::AssetTypeTest type) {
    std::shared_ptr<engine::Asset> asset;
    if (m_ResourceCache->GetResource(path, needCache, asset))
        return Ready(std::string(path), asset && type(asset.get()) ? asset : nullptr);
    if (!m_ResourceLoader) return Ready(std::string(path), nullptr);
    auto loader = m_ResourceLoader->LoadAsync(GetFullPath(path), type);
    auto w = std::make_shared<Yield::WaitForAssetLoad>(std::string(path));
    // The lambda captures nothing on purpose: the closure is gone after this statement, while
    // parameters are copied into the coroutine's frame and survive the wait. Until the load ends
    // the path is not cached, so a second call meanwhile starts its own load.
    StartCoroutine([](std::shared_ptr<Yield::WaitForAssetLoad> w, std::shared_ptr<Yield::WaitForAssetLoad> loader,
                      bool addToCache) -> engine::Routine {
        co_yield std::static_pointer_cast<engine::CustomYieldInstruction>(loader);
        w->Resource = loader->Resource;
        if (ResourceManager* rm = ResourceManager::Existing()) rm->m_ResourceCache->AddResource(w->Path, w->Resource, addToCache);
        // Set last, so that whoever sees Ready also finds Resource filled and the cache updated.
        w->Ready = true;
    }(w, loader, needCache));
    return w;
}

std::shared_ptr<Yield::WaitForAssetLoad> ResourceManager::LoadSpriteAsync(std::string_view sheetIn,
                                                                          std::string_view sprite, bool needCache) {
    std::string sheet(sheetIn);
    if (sheet.empty()) sheet = BXSpritesInfo::GuessSheetname(sprite).value_or("");
    std::string key = GetFullSpritePath(sheet, sprite);
    std::shared_ptr<engine::Sprite> hit;
    if (m_ResourceCache->GetResource(key, needCache, hit)) return Ready(key, hit);
    if (!m_ResourceLoader) return Ready(key, nullptr);
    auto loader = m_ResourceLoader->LoadAllAsync(GetFullPath(sheet), &Resource::IsAssetOf<engine::Sprite>);
    auto w = std::make_shared<Yield::WaitForAssetLoad>(key);
    // The sheet name goes in as an owned string because the caller's view may be dead when the
    // routine resumes. The wait's Path holds the sprite key, which picks the wanted sprite out of
    // the sheet.
    StartCoroutine([](std::shared_ptr<Yield::WaitForAssetLoad> w, std::shared_ptr<Yield::WaitForAllAssetsLoad> loader,
                      std::string sheet) -> engine::Routine {
        co_yield std::static_pointer_cast<engine::CustomYieldInstruction>(loader);
        if (ResourceManager* rm = ResourceManager::Existing()) w->Resource = rm->ProcessLoadedAtlas(sheet, w->Path, loader->Resources.get(), false);
        w->Ready = true;
    }(w, loader, sheet));
    return w;
}

void ResourceManager::OnLoadAsset(std::string_view path) {
    // Only logs; the load itself is not stopped.
    if (!EnableLoad) Debug::LogError("[ResourceMgr] Invalid Load Asset: " + std::string(path));
}

}  // namespace BX
