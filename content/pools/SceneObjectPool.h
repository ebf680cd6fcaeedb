#pragma once
// BX::Pool::SceneObjectPool: idle and lent instances of one template. Idle instances
// wait hidden in a first-in first-out queue under the pool's cache root; lent ones are
// the caller's to place but stay the pool's, and are destroyed with it. Main thread only.
//
// Hiding: ACTIVE deactivates an instance; VISIABLE moves it and all its descendants to
// the layer "Hide" and, when lending, back to the template root's layer. Without a
// "Hide" layer (logged once per run) VISIABLE pools hide by the active flag instead,
// so hidden instances never stay visible.
#include <any>
#include <cstdint>
#include <functional>
#include <string>

#include "content/pools/PoolTemplate.h"
#include "content/pools/PoolTypes.h"
#include "content/pools/detail/InstanceIdTable.h"
#include "content/pools/detail/RingQueue.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"

namespace BX::Pool {

class SceneObjectPool {
public:
    static constexpr const char* s_DefaultTag = "Default";
    static constexpr const char* kHideLayerName = "Hide";

    // Without a template (one that does not exist) the pool lends nothing.
    SceneObjectPool(std::string name, PoolTemplate poolTemplate, PoolInflateType eInflate, PoolRecycleType eRecycle);
    ~SceneObjectPool();
    SceneObjectPool(const SceneObjectPool&) = delete;
    SceneObjectPool& operator=(const SceneObjectPool&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    const std::any& UserData() const { return userData_; }
    void SetUserData(std::any data) { userData_ = std::move(data); }
    bool Shrinkable() const { return shrinkable_; }
    void SetShrinkable(bool shrinkable) { shrinkable_ = shrinkable; }

    // An idle instance, shown and recorded as lent (made by the inflate rule when none
    // is idle); null for a destroyed pool or one without a template.
    engine::SceneObject* Get();
    // Takes back an instance this pool lent: hidden, under the cache root, with the
    // template's placement. Anything else (never lent, returned twice) is ignored.
    void Recycle(engine::SceneObject* obj);
    void Spawn(int count);
    void UnSpawn(int count);
    // Brings the idle count to size; lent instances do not count.
    void Resize(int size);
    // Fills the idle queue up to count, one instance per frame, calling action on every
    // idle instance (those there already first).
    engine::Routine Preload(int count, std::function<void(engine::SceneObject*)> action);

    bool IsUsing(int instanceID) const { return used_.contains(instanceID); }
    bool IsRecycled(const engine::SceneObject* obj) const;
    // Lent, idle, their sum, or -1 for another value.
    int GetDetail(PoolDetailType eDetail) const;
    // Shrinkable, unused for strictly more than expireTime seconds of real time, and
    // more than one instance idle.
    bool ShouldShrink(float expireTime) const;
    void Destroy();
    bool IsDestroyed() const { return isDestroyed_; }

    engine::SceneObject* CacheRoot() const { return cacheRoot_.Get(); }
    PoolRecycleType RecycleType() const { return recycle_; }

private:
    void Hide(engine::SceneObject* obj) const;
    void Show(engine::SceneObject* obj);
    engine::SceneObject* MakeHidden(const std::string* name);
    void Stamp();

    std::string name_;
    std::string tag_ = s_DefaultTag;
    std::any userData_;
    bool shrinkable_ = true;
    PoolTemplate template_;
    PoolInflateType inflate_;
    PoolRecycleType recycle_;
    float lastUsedTime_ = 0;
    bool isDestroyed_ = false;
    detail::RingQueue<engine::Handle<engine::SceneObject>> objectCache_;
    // Lent instances by engine instance id.
    detail::InstanceIdTable used_;
    engine::Handle<engine::SceneObject> cacheRoot_;
    int hideLayer_ = -1;  // -1: no "Hide" layer, hide by the active flag
};

}  // namespace BX::Pool
