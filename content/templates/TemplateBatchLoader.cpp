#include "content/templates/TemplateBatchLoader.h"

#include <algorithm>

#include "content/pools/PoolManager.h"
#include "foundation/timers/TimerManager.h"
#include "platform/engine/Invoke.h"
#include "platform/engine/Random.h"

namespace BX::Template {
namespace {

// A point inside the unit circle, evenly spread.
engine::Vector2 InsideUnitCircle() {
    for (;;) {
        const float x = engine::Random::value() * 2 - 1;
        const float y = engine::Random::value() * 2 - 1;
        if (x * x + y * y <= 1) return {x, y};
    }
}

}  // namespace

void TemplateBatchLoader::OnEnable() {
    generating_ = engine::InvokeRepeating(*this, [this] { GenerateAll(); }, 0, generateInterval);
    CleanChild();
}

void TemplateBatchLoader::OnDisable() {
    engine::CancelInvoke(*this, generating_);
    generating_ = 0;
    CancelReturns();
}

void TemplateBatchLoader::GenerateAll() {
    const std::string path = folder + "/" + templateName;
    for (int i = 0; i < count; ++i) {
        engine::SceneObject* go = PoolManager::Instance()->GetObjectFromPool(
            path, 1, Pool::PoolInflateType::INCREMENT, Pool::PoolRecycleType::ACTIVE);
        if (!go) continue;
        go->transform().SetParent(&transform(), false);
        const engine::Vector2 p = InsideUnitCircle();
        go->transform().SetLocalPosition({p.x * range, 0, p.y * range});
        engine::Handle<engine::SceneObject> handle(go);
        auto id = std::make_shared<int>(0);
        *id = TimerManager::Instance()->AddTimer(kRecycleDelay, [this, handle, id](const std::any&) {
            std::erase(recycleTimers_, *id);
            RecycleGo(handle.Get());
        });
        recycleTimers_.push_back(*id);
    }
}

void TemplateBatchLoader::RecycleGo(engine::SceneObject* go) {
    if (go) PoolManager::Instance()->Recycle(go);
}

void TemplateBatchLoader::CleanChild() {
    CancelReturns();
    engine::Transform& t = transform();
    for (size_t i = t.childCount(); i-- > 0;)
        if (engine::Transform* child = t.GetChild(i)) PoolManager::Instance()->Recycle(child->sceneObject());
}

void TemplateBatchLoader::CancelReturns() {
    if (recycleTimers_.empty()) return;
    if (TimerManager::HasInstance())
        for (int id : recycleTimers_) TimerManager::Instance()->RemoveTimer(id);
    recycleTimers_.clear();
}

}  // namespace BX::Template
