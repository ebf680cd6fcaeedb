#pragma once
// BX::Skeleton::SkeletonWrap: the skeleton service of the scripts. It gives a scene
// object a skeleton component showing the game's one default skeleton
// ("SpineAssets/DefaultSkinData/skin1.skel.bytes", its atlas text and texture, read at
// scale 0.01; every character gets its own data set, so dressing one changes no other),
// keeps one SkeletonEntry per scene object (shared: code may keep one; once dropped it
// does nothing), and owns the runtime atlases skin-part
// images are packed into (MakeAtlas). Made at the first GetSingleton, never destroyed
// while the run lasts (tests may DestroyInstance). Main thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/singleton/Singleton.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Material.h"
#include "platform/engine/SceneObject.h"
#include "platform/skeleton/Atlas.h"
#include "presentation/skeleton/BxAtlasRegion.h"
#include "presentation/skeleton/SkeletonEntry.h"

namespace BX::Skeleton {

class SkeletonWrap final : public Singleton<SkeletonWrap> {
public:
    static constexpr const char* kSkeletonPath = "SpineAssets/DefaultSkinData/skin1.skel.bytes";
    static constexpr const char* kAtlasPath = "SpineAssets/DefaultSkinData/skin1.atlas.txt";
    static constexpr const char* kTexturePath = "SpineAssets/DefaultSkinData/skin1.png";
    static constexpr float kScale = 0.01f;

    static SkeletonWrap* GetSingleton() { return Instance(); }

    // The cached entry, else the object's skeleton component wrapped and cached; an object
    // without one first gets the default skeleton (a UI skeleton when isGraphic, allowed
    // several canvas renderers, else a world skeleton). None for no object.
    std::shared_ptr<SkeletonEntry> GetSkeletonComponent(engine::SceneObject* sceneObject, bool isGraphic);
    // The same without adding: none when the object has no skeleton component.
    std::shared_ptr<SkeletonEntry> GetSkeletonComponent(engine::SceneObject* sceneObject);
    // Clears the object's skeleton data asset (read again at next use) and forgets its
    // entry (whose Entry becomes none).
    void DropEntry(engine::SceneObject* sceneObject);
    // Clear on every entry, then forgets them all.
    void ClearAllCache();
    // The runtime-atlas region of a part image: one already packed, else packed into the
    // first atlas with room, else into a new atlas, which then joins a new list (data
    // made earlier keeps its list). None when the image cannot be loaded or packed.
    std::shared_ptr<BxAtlasRegion> MakeAtlas(const std::string& path);
    // The alpha of the skeleton of the object's world skeleton; nothing without one.
    void SetAlpha(engine::SceneObject* sceneObject, float alpha);

    const std::vector<std::shared_ptr<skeleton::AtlasAsset>>& baseAtlas() const { return _baseAtlas; }
    const std::shared_ptr<engine::Material>& normalMaterial() const { return _normal; }
    const std::shared_ptr<engine::Material>& graphicMaterial() const { return _graphic; }
    size_t entryCount() const { return _skeletonCache.size(); }

    void Init() override;

private:
    friend class Singleton<SkeletonWrap>;
    SkeletonWrap() = default;

    struct Cached {
        engine::Handle<engine::SceneObject> object;
        std::shared_ptr<SkeletonEntry> entry;
    };
    std::shared_ptr<SkeletonEntry> Cache(engine::SceneObject* sceneObject, skeleton::SkeletonComponent* component);

    std::shared_ptr<engine::Material> _normal, _graphic;
    std::shared_ptr<engine::TextAsset> _skeletonJson;
    std::map<int, Cached> _skeletonCache;  // by the object's instance id
    std::vector<std::shared_ptr<skeleton::AtlasAsset>> _baseAtlas;
};

}  // namespace BX::Skeleton
