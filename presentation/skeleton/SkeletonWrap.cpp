/*
 * Finds or builds the skeleton of a scene object, keeps its entry under the instance id, and packs
 * part images for all characters into a shared list of atlases. Init has to run first, since new
 * skeletons are made from the text and atlas list it loads. While dressing, SkeletonEntry calls
 * back into MakeAtlas, which replaces the list when it needs another atlas. Entries are shared
 * pointers, so taking one out of the cache does not destroy a copy held elsewhere.
 */
#include "presentation/skeleton/SkeletonWrap.h"

#include "content/resources/ResourceManager.h"
#include "foundation/debug/Debug.h"
#include "platform/skeleton/AtlasText.h"
#include "platform/skeleton/SkeletonDataAsset.h"
#include "presentation/skeleton/BXSpineAtlasAsset.h"

namespace BX::Skeleton {

void SkeletonWrap::Init() {
    // The materials are made before the resource check, so they exist even when nothing can be
    // loaded.
    _normal = std::make_shared<engine::Material>(engine::Shader::Find("Spine/SkeletonFlip"), "SkeletonNormal");
    _graphic = std::make_shared<engine::Material>(engine::Shader::Find("Spine/SkeletonGraphicFlip"), "SkeletonGraphic");
    ResourceManager* resources = ResourceManager::Instance();
    if (!resources) return;
    _skeletonJson = resources->Load<engine::TextAsset>(kSkeletonPath, false);
    auto atlasText = resources->Load<engine::TextAsset>(kAtlasPath, false);
    auto texture = resources->Load<engine::Texture2D>(kTexturePath, false);
    // A missing file is only logged. The atlas below is still created, with an empty texture list
    // if the texture is the one missing.
    if (!_skeletonJson || !atlasText || !texture)
        Debug::LogError("[SkeletonWrap] the default skeleton is missing a file of SpineAssets/DefaultSkinData");
    std::vector<std::shared_ptr<engine::Texture2D>> textures;
    if (texture) textures.push_back(std::move(texture));
    _baseAtlas = {skeleton::AtlasTextAsset::CreateRuntimeInstance(std::move(atlasText), std::move(textures),
                                                                  engine::Material(*_normal), true)};
}

// The scene object must not be null; both callers check that. An entry already stored under the
// same id is replaced.
std::shared_ptr<SkeletonEntry> SkeletonWrap::Cache(engine::SceneObject* sceneObject,
                                                   skeleton::SkeletonComponent* component) {
    // Entries of objects destroyed without DropEntry go when new ones come.
    std::erase_if(_skeletonCache, [](const auto& e) { return e.second.object == nullptr; });
    auto entry = std::make_shared<SkeletonEntry>(component);
    _skeletonCache[sceneObject->GetInstanceID()] = Cached{sceneObject, entry};
    return entry;
}

// isGraphic matters only when a component has to be added: a cached entry or an existing component
// is returned whichever kind it is.
std::shared_ptr<SkeletonEntry> SkeletonWrap::GetSkeletonComponent(engine::SceneObject* sceneObject, bool isGraphic) {
    if (!sceneObject) return nullptr;
    if (auto it = _skeletonCache.find(sceneObject->GetInstanceID()); it != _skeletonCache.end())
        return it->second.entry;
    skeleton::SkeletonComponent* component = sceneObject->GetComponent<skeleton::SkeletonComponent>();
    if (!component) {
        // New data for each object, because SetSkeletonSkin writes into the default skin and slot
        // data, which would otherwise change every character at once.
        auto data = skeleton::SkeletonDataAsset::CreateRuntimeInstance(_skeletonJson, _baseAtlas, true, kScale);
        if (isGraphic) {
            component = sceneObject->AddComponent<skeleton::UISkeleton>(data, _graphic, true);
        } else {
            component = sceneObject->AddComponent<skeleton::WorldSkeleton>(data);
        }
    }
    return Cache(sceneObject, component);
}

std::shared_ptr<SkeletonEntry> SkeletonWrap::GetSkeletonComponent(engine::SceneObject* sceneObject) {
    if (!sceneObject) return nullptr;
    if (auto it = _skeletonCache.find(sceneObject->GetInstanceID()); it != _skeletonCache.end())
        return it->second.entry;
    skeleton::SkeletonComponent* component = sceneObject->GetComponent<skeleton::SkeletonComponent>();
    return component ? Cache(sceneObject, component) : nullptr;
}

// The data asset is cleared even when the object has no cached entry.
void SkeletonWrap::DropEntry(engine::SceneObject* sceneObject) {
    if (!sceneObject) return;
    if (auto* component = sceneObject->GetComponent<skeleton::SkeletonComponent>())
        if (component->skeletonDataAsset) component->skeletonDataAsset->Clear();
    if (auto it = _skeletonCache.find(sceneObject->GetInstanceID()); it != _skeletonCache.end()) {
        // Done before the erase so that code still holding this entry finds no component and its
        // calls do nothing.
        it->second.entry->Entry = nullptr;
        _skeletonCache.erase(it);
    }
}

// Unlike DropEntry this leaves each Entry set, so an entry held elsewhere goes on working, while
// the next request for its object makes a new one. The atlases stay in the list, emptied where an
// entry's data lists them.
void SkeletonWrap::ClearAllCache() {
    for (auto& [id, cached] : _skeletonCache) cached.entry->Clear();
    _skeletonCache.clear();
}

// All atlases are searched before any packing is tried. In a single pass, an image already in the
// second atlas would be packed again into the first if that had room.
std::shared_ptr<BxAtlasRegion> SkeletonWrap::MakeAtlas(const std::string& path) {
    for (const auto& atlas : _baseAtlas)
        if (auto* runtime = dynamic_cast<BXSpineAtlasAsset*>(atlas.get()))
            if (auto region = runtime->GetRegion(path)) return region;
    for (const auto& atlas : _baseAtlas)
        if (auto* runtime = dynamic_cast<BXSpineAtlasAsset*>(atlas.get()))
            if (auto region = runtime->PackSprite(path)) return region;
    // A new atlas joins only when the image went into it: an image that is missing or
    // larger than a page would otherwise add an empty atlas at every call.
    auto added = BXSpineAtlasAsset::CreateRuntimeInstance(engine::Material(*_normal));
    std::shared_ptr<BxAtlasRegion> region = added->PackSprite(path);
    if (!region) return nullptr;
    // A new list: data made earlier keeps the list it was given.
    auto grown = _baseAtlas;
    grown.push_back(std::move(added));
    _baseAtlas = std::move(grown);
    return region;
}

void SkeletonWrap::SetAlpha(engine::SceneObject* sceneObject, float alpha) {
    auto* world = sceneObject ? sceneObject->GetComponent<skeleton::WorldSkeleton>() : nullptr;
    // Only the alpha is written; red, green and blue keep their values.
    if (world && world->skeleton()) world->skeleton()->color.a = alpha;
}

}  // namespace BX::Skeleton
