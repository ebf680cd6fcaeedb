/*
 * Lends copies of one template and takes them back. An instance is either idle, hidden and queued
 * in objectCache_, or lent and listed in used_ by its instance ID; Get moves it one way and
 * Recycle the other, so the longest idle goes out first. Recycle also puts back placement values
 * of the template that a borrower may have changed. Destroy is final: afterwards nothing is made,
 * lent or taken back. A pool constructed with a dead template has no cache root and makes nothing.
 */
#include "content/pools/SceneObjectPool.h"

#include "foundation/debug/Debug.h"
#include "foundation/extensions/BXSceneObjectExtension.h"
#include "foundation/singleton/SingletonHostObject.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Layers.h"
#include "platform/engine/RectTransform.h"

namespace BX::Pool {
namespace {

int HideLayer() {
    const int layer = engine::LayerMask::NameToLayer(SceneObjectPool::kHideLayerName);
    static bool warned = false;
    // The static flag keeps this to one message, however many pools are constructed.
    if (layer < 0 && !warned) {
        warned = true;
        Debug::LogError("[SceneObjectPool] there is no \"Hide\" layer: VISIABLE pools hide by deactivating");
    }
    return layer;
}

bool Exists(const engine::SceneObject* o) { return o && !o->destroying(); }

}  // namespace

SceneObjectPool::SceneObjectPool(std::string name, PoolTemplate poolTemplate, PoolInflateType eInflate,
                                 PoolRecycleType eRecycle)
    : name_(std::move(name)), inflate_(eInflate), recycle_(eRecycle) {
    if (!poolTemplate.exists()) return;
    template_ = std::move(poolTemplate);
    Stamp();
    hideLayer_ = HideLayer();
    engine::SceneObject* root = engine::SceneObject::Create(name_);
    if (hideLayer_ >= 0) root->SetLayer(hideLayer_);
    root->transform().SetParent(&SingletonHostObject::sharedSceneObject()->transform(), false);
    cacheRoot_ = root;
}

SceneObjectPool::~SceneObjectPool() = default;

void SceneObjectPool::Stamp() { lastUsedTime_ = engine::Time::realtimeSinceStartup(); }

void SceneObjectPool::Hide(engine::SceneObject* obj) const {
    // Show tests the same condition, so an instance is brought back the way it was hidden. Without
    // the layer, VISIABLE falls back to deactivating.
    if (recycle_ == PoolRecycleType::VISIABLE && hideLayer_ >= 0)
        BXSceneObjectExtension::SetLayerRecursively(obj, hideLayer_);
    else
        BXSceneObjectExtension::BXSetActive(obj, false);
}

void SceneObjectPool::Show(engine::SceneObject* obj) {
    if (recycle_ == PoolRecycleType::VISIABLE && hideLayer_ >= 0) {
        const PoolTemplate::Root* root = template_.root();
        BXSceneObjectExtension::SetLayerRecursively(obj, root ? root->layer : 0);
    } else {
        BXSceneObjectExtension::BXSetActive(obj, true);
    }
}

// name is a prefix: "[PoolObject]" with a template root called Tree gives "[PoolObject]Tree", and
// null gives plain Tree.
engine::SceneObject* SceneObjectPool::MakeHidden(const std::string* name) {
    engine::SceneObject* root = cacheRoot_.Get();
    if (!root) return nullptr;
    engine::SceneObject* made = template_.Instantiate(&root->transform());
    if (!made) return nullptr;
    // Asked only after Instantiate, because an asset's root is unknown until its first instance
    // exists.
    if (const PoolTemplate::Root* r = template_.root()) made->SetName(name ? *name + r->name : r->name);
    Hide(made);
    objectCache_.push_back(made);
    return made;
}

void SceneObjectPool::Spawn(int count) {
    if (count <= 0 || isDestroyed_ || !template_.exists()) return;
    for (int i = 0; i < count; ++i)
        if (!MakeHidden(nullptr)) return;
}

engine::SceneObject* SceneObjectPool::Get() {
    // Each pass takes one entry off the queue, until one is found that still exists and still sits
    // under the cache root.
    for (;;) {
        if (isDestroyed_) return nullptr;
        Stamp();
        if (objectCache_.empty()) {
            int n = 1;
            // The cache is empty here, so the sum is the number lent: with 4 out, DOUBLE makes 4
            // more. With none out it is 0, which the next line raises to 1.
            if (inflate_ == PoolInflateType::DOUBLE) n = static_cast<int>(objectCache_.size() + used_.size());
            Spawn(n < 1 ? 1 : n);
            if (objectCache_.empty()) return nullptr;
        }
        engine::SceneObject* obj = objectCache_.front().Get();
        objectCache_.pop_front();
        if (!Exists(obj)) continue;
        engine::Transform* parent = obj->transform().parent();
        if (!parent || parent->sceneObject() != cacheRoot_.Get()) {
            // Re-parented while idle: it is somebody's now, so it counts as lent.
            used_.insert(obj->GetInstanceID(), obj);
            continue;
        }
        Show(obj);
        used_.insert(obj->GetInstanceID(), obj);
        return obj;
    }
}

void SceneObjectPool::Recycle(engine::SceneObject* obj) {
    if (isDestroyed_ || !obj) return;
    // Fails for an object of another pool and for one already returned, which keeps an instance
    // from being queued twice.
    if (!used_.erase(obj->GetInstanceID())) return;
    Stamp();
    // Hidden before it is moved, so the jump to the template's placement does not show.
    Hide(obj);
    if (engine::SceneObject* root = cacheRoot_.Get()) obj->transform().SetParent(&root->transform(), false);
    if (const PoolTemplate::Root* r = template_.root()) {
        engine::Transform& t = obj->transform();
        // Needs a rect on both sides: the template's root must have one, and the returned object
        // must still have it.
        auto* rect = r->hasRect ? obj->GetComponent<engine::RectTransform>() : nullptr;
        if (rect) {
            rect->SetAnchoredPosition3D(r->anchoredPosition3D);
            rect->SetSizeDelta(r->sizeDelta);
        } else {
            t.SetLocalPosition(r->localPosition);
            t.SetLocalRotation(r->localRotation);
        }
        t.SetLocalScale(r->localScale);
    }
    objectCache_.push_back(obj);
}

void SceneObjectPool::UnSpawn(int count) {
    if (isDestroyed_) return;
    // Zero and negative counts are caught before the cast, which would turn -1 into a huge number.
    const size_t n = count <= 0 ? 0 : std::min(objectCache_.size(), static_cast<size_t>(count));
    for (size_t i = 0; i < n; ++i) {
        engine::SceneObject* obj = objectCache_.front().Get();
        objectCache_.pop_front();
        if (Exists(obj)) engine::Destroy(obj);
    }
}

// The size is a target for idle instances and ignores lent ones: with 3 idle and 10 lent, a size
// of 5 makes 2 more. A negative size empties the queue.
void SceneObjectPool::Resize(int size) {
    if (isDestroyed_) return;
    const int idle = static_cast<int>(objectCache_.size());
    if (idle > size)
        UnSpawn(idle - size);
    else if (idle < size)
        Spawn(size - idle);
}

// Reports the idle instances to action, then makes up the shortage one per step. The shortage is
// fixed before the first yield: with 3 idle and a count of 5, two are made even if some are lent
// meanwhile.
engine::Routine SceneObjectPool::Preload(int count, std::function<void(engine::SceneObject*)> action) {
    Stamp();
    // Walked by index with the size read each round, so an action that lends or adds instances
    // does not invalidate the loop.
    if (action)
        for (size_t i = 0; i < objectCache_.size(); ++i)
            if (engine::SceneObject* obj = objectCache_[i].Get()) action(obj);
    static const std::string kPrefix = "[PoolObject]";
    const int missing = count - static_cast<int>(objectCache_.size());
    for (int i = 0; i < missing; ++i) {
        if (isDestroyed_) co_return;
        engine::SceneObject* made = MakeHidden(&kPrefix);
        if (!made) co_return;
        if (action) action(made);
        co_yield nullptr;
    }
}

bool SceneObjectPool::IsRecycled(const engine::SceneObject* obj) const {
    if (!obj) return false;
    for (size_t i = 0; i < objectCache_.size(); ++i)
        if (objectCache_[i].Get() == obj) return true;
    return false;
}

int SceneObjectPool::GetDetail(PoolDetailType eDetail) const {
    switch (eDetail) {
    case PoolDetailType::Active:
        return static_cast<int>(used_.size());
    case PoolDetailType::Inactive:
        return static_cast<int>(objectCache_.size());
    case PoolDetailType::All:
        return static_cast<int>(used_.size() + objectCache_.size());
    }
    // Reached when a script passes an integer that is none of the enumeration's values.
    return -1;
}

// Lending and recycling renew the time stamp, so a pool in use does not expire. One with a single
// idle instance is left alone.
bool SceneObjectPool::ShouldShrink(float expireTime) const {
    return shrinkable_ && engine::Time::realtimeSinceStartup() - lastUsedTime_ > expireTime && objectCache_.size() > 1;
}

void SceneObjectPool::Destroy() {
    if (isDestroyed_) return;
    // Set first, so that a Recycle or Get arriving while instances are destroyed returns before it
    // touches the containers being walked.
    isDestroyed_ = true;
    // Lent instances go as well, so borrowers must not use theirs after this.
    used_.ForEach([](int, const engine::Handle<engine::SceneObject>& h) {
        if (engine::SceneObject* obj = h.Get(); Exists(obj)) engine::Destroy(obj);
    });
    used_.clear();
    for (; !objectCache_.empty(); objectCache_.pop_front())
        if (engine::SceneObject* obj = objectCache_.front().Get(); Exists(obj)) engine::Destroy(obj);
    objectCache_.clear();
    template_.Reset();
    if (engine::SceneObject* root = cacheRoot_.Get(); Exists(root)) engine::Destroy(root);
    cacheRoot_ = nullptr;
}

}  // namespace BX::Pool
