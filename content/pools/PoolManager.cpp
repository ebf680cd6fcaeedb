/*
 * Registers pools under string keys and drives them: a request creates its pool on first demand, a
 * returned object is routed to the pool that lent it, and a timer starts gradual shrinking. The
 * vector and the map hold the same pools, one for ordered walks and one for lookup by key, so they
 * have to change together. Filling and shrinking can run as coroutines that handle one instance
 * per step; they are remembered here so that shutdown can cancel them. Init has to run before
 * OnUpdate for the configured intervals to replace the defaults.
 */
#include "content/pools/PoolManager.h"

#include <cmath>

#include "content/resources/ResourceManager.h"
#include "foundation/performance/PerformanceManager.h"
#include "foundation/pools/ListPool.h"
#include "foundation/scheduling/BXCoroutineMgr.h"
#include "foundation/singleton/SingletonHostObject.h"
#include "platform/engine/Engine.h"

namespace BX {
namespace {

float RealTime() { return engine::Time::realtimeSinceStartup(); }

// The list goes back to its pool however the routine ends.
struct PooledList {
    std::unique_ptr<std::vector<std::shared_ptr<Pool::SceneObjectPool>>> list =
        Pool::ListPool<std::shared_ptr<Pool::SceneObjectPool>>::Get();
    ~PooledList() { Pool::ListPool<std::shared_ptr<Pool::SceneObjectPool>>::Release(std::move(list)); }
};

}  // namespace

void PoolManager::Init() {
    const Performance::BXResourceData& data = PerformanceManager::Instance()->ResourceData();
    autoShrinkPool_ = data.AutoShrinkPool();
    poolShrinkInterval_ = data.PoolShrinkInterval();
    poolExpireTime_ = data.PoolExpireTime();
    shrinkPercentage_ = data.ShrinkPercentage();
}

void PoolManager::UnInit() {
    // The scheduler may already be gone at shutdown; then there is nothing to cancel and only the
    // references are dropped.
    if (Yield::BXCoroutineMgr::HasInstance())
        for (const auto& routine : routines_)
            if (!routine->Done()) Yield::BXCoroutineMgr::Instance()->CancelCoroutine(routine);
    routines_.clear();
}

void PoolManager::Schedule(engine::Routine routine) {
    // Finished routines are pruned only here, so the list holds those still running plus those
    // that ended since the last start.
    std::erase_if(routines_, [](const auto& r) { return r->Done(); });
    // The same pointer goes to routines_ and to the scheduler, which lets UnInit cancel exactly
    // this routine later.
    auto shared = std::make_shared<engine::Routine>(std::move(routine));
    routines_.push_back(shared);
    Yield::BXCoroutineMgr::Instance()->StartCoroutine(shared);
}

engine::Transform* PoolManager::PoolLayer() { return &SingletonHostObject::sharedSceneObject()->transform(); }

// At 50 percent, 5 idle give 2.5 and remove 2, 7 idle give 3.5 and remove 4, and a single idle one
// gives 0.5 and removes none.
int PoolManager::ShrinkCount(int idle, int percentage) {
    // Single precision and the default rounding mode: halves go to the even neighbour.
    return static_cast<int>(std::rint(static_cast<float>(idle * percentage) / 100.0f));
}

void PoolManager::OnUpdate() {
    if (!autoShrinkPool_) return;
    const float now = RealTime();
    // lastShrinkedTime_ starts at 0, so with the default interval the first pass comes once the
    // clock has passed 90. The time is stored before the pass starts, so a pass refused while
    // clearing also waits a full interval.
    if (now - lastShrinkedTime_ > static_cast<float>(poolShrinkInterval_)) {
        lastShrinkedTime_ = now;
        ShrinkPool(shrinkPercentage_);
    }
}

void PoolManager::ShrinkPool(int percentage) {
    if (isClearing_) return;
    Schedule(CoroutineShrinkPool(percentage));
}

// Collects the expired pools without yielding, so pools_ cannot change under the first loop, and
// shrinks them over later steps. The collected references keep a pool valid if RemovePool drops it
// in between; UnSpawn on it then does nothing.
engine::Routine PoolManager::CoroutineShrinkPool(int percentage) {
    PooledList shrinking;
    for (const PoolRef& pool : pools_) {
        if (isClearing_) co_return;
        if (pool->ShouldShrink(static_cast<float>(poolExpireTime_))) shrinking.list->push_back(pool);
    }
    for (const PoolRef& pool : *shrinking.list) {
        // Counted when the pool's turn comes, not when it was collected: 8 idle at 50 percent lose
        // 4, one per step. If some are lent meanwhile, UnSpawn stops at what is still idle.
        const int n = ShrinkCount(pool->GetDetail(Pool::PoolDetailType::Inactive), percentage);
        for (int i = 0; i < n; ++i) {
            if (isClearing_) co_return;
            pool->UnSpawn(1);
            co_yield nullptr;
        }
    }
}

PoolManager::PoolRef PoolManager::Registered(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

PoolManager::PoolRef PoolManager::InitPool(const std::string& templatePath, int size, bool sync,
                                           PoolInflateType eInflate, PoolRecycleType eRecycle) {
    if (isClearing_) return nullptr;
    // A registered pool is returned as it stands; size, sync and the two types then have no
    // effect.
    if (PoolRef found = Registered(templatePath)) return found;
    std::shared_ptr<const engine::DataAsset> asset =
        ResourceManager::Instance()->Load<engine::DataAsset>(templatePath, false);
    // Nothing is registered on failure, so the next call with this path tries the load again.
    if (!asset || asset->type() != engine::AssetType::Template) return nullptr;
    return CreatePool(templatePath, Pool::PoolTemplate(std::move(asset)), size, sync, eInflate, eRecycle);
}

PoolManager::PoolRef PoolManager::InitPoolWithTemplate(const std::string& templateKey,
                                                       engine::SceneObject* templateObject, int size, bool sync,
                                                       PoolInflateType eInflate, PoolRecycleType eRecycle) {
    // The template is checked before the key is looked up, so a dead template gives null even when
    // templateKey already has a pool.
    if (!templateObject || templateObject->destroying() || isClearing_) return nullptr;
    if (PoolRef found = Registered(templateKey)) return found;
    return CreatePool(templateKey, Pool::PoolTemplate(templateObject), size, sync, eInflate, eRecycle);
}

PoolManager::PoolRef PoolManager::InitPoolWithTemplate(const std::string& templateKey,
                                                       std::shared_ptr<const engine::DataAsset> templateAsset,
                                                       int size, bool sync, PoolInflateType eInflate,
                                                       PoolRecycleType eRecycle) {
    if (!templateAsset || !engine::IsLive(templateAsset.get()) || isClearing_) return nullptr;
    if (PoolRef found = Registered(templateKey)) return found;
    return CreatePool(templateKey, Pool::PoolTemplate(std::move(templateAsset)), size, sync, eInflate, eRecycle);
}

// The callers have made sure that the key is free. A second pool under the same key would replace
// the map entry while the first stayed in pools_.
PoolManager::PoolRef PoolManager::CreatePool(const std::string& poolName, Pool::PoolTemplate poolTemplate, int size,
                                             bool sync, PoolInflateType eInflate, PoolRecycleType eRecycle) {
    auto pool = std::make_shared<Pool::SceneObjectPool>(poolName, std::move(poolTemplate), eInflate, eRecycle);
    pools_.push_back(pool);
    byName_[poolName] = pool;
    if (sync) {
        pool->Spawn(size);
    } else if (size > 0) {
        initializeQueue_.push_back({pool, size});
        // One routine drains the whole queue, so a new one starts only when the queue was empty. A
        // routine still filling the last entry it popped leaves the queue empty, and a pool added
        // then gets a second routine beside it.
        if (initializeQueue_.size() == 1) Schedule(CoroutineInitializePool());
    }
    return pool;
}

engine::Routine PoolManager::CoroutineInitializePool() {
    while (!initializeQueue_.empty()) {
        // Taken out before the first yield, because the queue can grow or be cleared while this
        // routine is suspended.
        PoolDataEntry entry = std::move(initializeQueue_.front());
        initializeQueue_.pop_front();
        for (int i = 0; i < entry.size; ++i) {
            if (isClearing_) co_return;
            // Locked afresh for each instance, since the pool can be removed between steps. For a
            // dead pool the remaining rounds run out without yielding.
            if (PoolRef pool = entry.pool.lock(); pool && !pool->IsDestroyed()) {
                pool->Spawn(1);
                co_yield nullptr;
            }
        }
    }
}

engine::SceneObject* PoolManager::GetObjectFromPool(const std::string& templatePath, int size,
                                                    PoolInflateType eInflate, PoolRecycleType eRecycle) {
    if (isClearing_) return nullptr;
    PoolRef pool = Registered(templatePath);
    // One less than asked, because Get below makes the first instance at once: size 5 gives one
    // now and queues four, and size 1 queues nothing.
    if (!pool) pool = InitPool(templatePath, size - 1, false, eInflate, eRecycle);
    return pool ? pool->Get() : nullptr;
}

Pool::SceneObjectPool* PoolManager::Find(int instanceID) const {
    for (const PoolRef& pool : pools_)
        if (pool->IsUsing(instanceID)) return pool.get();
    return nullptr;
}

// A lent object goes back to its lender, one that is already idle is left alone, and one that no
// pool knows is destroyed.
void PoolManager::ReturnObjectToPool(engine::SceneObject* obj) {
    if (!obj) return;
    if (isClearing_) {
        engine::Destroy(obj);
        return;
    }
    if (Pool::SceneObjectPool* lender = Find(obj->GetInstanceID())) {
        lender->Recycle(obj);
        return;
    }
    // Has to come before the destroy: after a first return the object is no longer lent, and
    // destroying it on a second return would leave a dead handle in its pool's idle queue.
    for (const PoolRef& pool : pools_)
        if (pool->IsRecycled(obj)) return;
    engine::Destroy(obj);
}

void PoolManager::ReturnTransformToPool(engine::Transform* transform) {
    if (!transform) return;
    if (isClearing_) {
        engine::Destroy(transform->sceneObject());
        return;
    }
    ReturnObjectToPool(transform->sceneObject());
}

void PoolManager::ResizePool(const std::string& name, int size) {
    if (isClearing_) return;
    if (PoolRef pool = Registered(name)) pool->Resize(size);
}

void PoolManager::RemovePool(const std::string& name) {
    if (isClearing_) return;
    PoolRef pool = Registered(name);
    if (!pool) return;
    // Callers may still hold the pool after this; it stays a valid object but lends and makes
    // nothing more.
    pool->Destroy();
    byName_.erase(name);
    std::erase(pools_, pool);
}

void PoolManager::ForeachPool(const std::function<void(Pool::SceneObjectPool&)>& action) {
    if (isClearing_ || !action) return;
    const std::vector<PoolRef> copy = pools_;  // the action may add or remove pools
    for (const PoolRef& pool : copy) action(*pool);
}

void PoolManager::ClearData() {
    // While the flag is up, calls that reach the manager as instances are destroyed cannot add,
    // remove or use pools. It is lowered at the end, so the manager can be filled again.
    isClearing_ = true;
    initializeQueue_.clear();
    const std::vector<PoolRef> copy = pools_;
    for (const PoolRef& pool : copy) pool->Destroy();
    pools_.clear();
    byName_.clear();
    isClearing_ = false;
}

}  // namespace BX
