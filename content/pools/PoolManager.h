#pragma once
// BX::PoolManager: the scene-object pools, one per template, keyed by name (a template's
// asset path, exact and case-sensitive, or a caller's key); walks go in the order the
// pools were added. Pools grow on demand, can be filled one instance per frame, and
// shrink in the background (OnUpdate, called by the scripts every frame) once idle for
// a while, with the settings of the performance manager's resource record. The fill and
// shrink routines run on the budgeted scheduler (BXCoroutineMgr). Main thread only.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "content/pools/SceneObjectPool.h"
#include "foundation/singleton/Singleton.h"

namespace BX {

class PoolManager : public Singleton<PoolManager> {
public:
    using PoolRef = std::shared_ptr<Pool::SceneObjectPool>;
    using PoolInflateType = Pool::PoolInflateType;
    using PoolRecycleType = Pool::PoolRecycleType;

    struct PoolDataEntry {
        std::weak_ptr<Pool::SceneObjectPool> pool;
        int size = 0;
    };

    void Init() override;
    // Cancels the fill and shrink routines still queued on the scheduler: they belong to
    // this manager and must not outlive it.
    void UnInit() override;

    bool AutoShrinkPool() const { return autoShrinkPool_; }
    void SetAutoShrinkPool(bool on) { autoShrinkPool_ = on; }
    // The shared host object's transform: the parent of every cache root.
    static engine::Transform* PoolLayer();

    // The periodic shrink.
    void OnUpdate();

    // The pool registered under templatePath, or a new one of the template loaded from
    // there (not cached); null while clearing or when nothing loads.
    PoolRef InitPool(const std::string& templatePath, int size, bool sync, PoolInflateType eInflate,
                     PoolRecycleType eRecycle);
    // The pool registered under templateKey, or a new one of a live object or a loaded
    // template asset.
    PoolRef InitPoolWithTemplate(const std::string& templateKey, engine::SceneObject* templateObject, int size, bool sync,
                                 PoolInflateType eInflate, PoolRecycleType eRecycle);
    PoolRef InitPoolWithTemplate(const std::string& templateKey, std::shared_ptr<const engine::DataAsset> templateAsset,
                                 int size, bool sync, PoolInflateType eInflate, PoolRecycleType eRecycle);

    engine::SceneObject* GetObjectFromPool(const std::string& templatePath, int size, PoolInflateType eInflate,
                                           PoolRecycleType eRecycle);
    void ReturnObjectToPool(engine::SceneObject* obj);
    void ReturnTransformToPool(engine::Transform* transform);
    engine::SceneObject* Get(const std::string& path) {
        return GetObjectFromPool(path, 1, PoolInflateType::INCREMENT, PoolRecycleType::ACTIVE);
    }
    void Recycle(engine::SceneObject* target) { ReturnObjectToPool(target); }
    void SafeRecycle(engine::SceneObject*& target) {
        ReturnObjectToPool(target);
        target = nullptr;
    }

    void ResizePool(const std::string& name, int size);
    void RemovePool(const std::string& name);
    bool ContainsPool(const std::string& name) const { return byName_.count(name) != 0; }
    void ForeachPool(const std::function<void(Pool::SceneObjectPool&)>& action);
    // Starts the shrink routine on the budgeted scheduler; nothing while clearing.
    void ShrinkPool(int percentage);
    engine::Routine CoroutineShrinkPool(int percentage);
    void ClearData();

    // The pool that lent the instance, first in registry order; null when none.
    Pool::SceneObjectPool* Find(int instanceID) const;
    size_t PoolCount() const { return pools_.size(); }
    size_t FillQueueCount() const { return initializeQueue_.size(); }

    // The number of idle instances one shrink removes: idle x percentage / 100, rounded
    // to the nearest integer in single precision, halves to even.
    static int ShrinkCount(int idle, int percentage);

private:
    friend class Singleton<PoolManager>;
    PoolManager() = default;

    PoolRef CreatePool(const std::string& poolName, Pool::PoolTemplate poolTemplate, int size, bool sync,
                       PoolInflateType eInflate, PoolRecycleType eRecycle);
    engine::Routine CoroutineInitializePool();
    PoolRef Registered(const std::string& name) const;
    void Schedule(engine::Routine routine);

    bool autoShrinkPool_ = true;
    std::vector<PoolRef> pools_;  // registry order
    std::unordered_map<std::string, PoolRef> byName_;
    std::deque<PoolDataEntry> initializeQueue_;
    std::vector<std::shared_ptr<engine::Routine>> routines_;  // started, possibly running
    // From the performance manager's resource record.
    int poolShrinkInterval_ = 90;
    int poolExpireTime_ = 60;
    int shrinkPercentage_ = 50;
    bool isClearing_ = false;
    float lastShrinkedTime_ = 0;
};

}  // namespace BX
