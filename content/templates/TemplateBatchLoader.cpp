/*
 * Places batches of pooled objects under this component at a fixed interval, scattered over a
 * disc, and returns each to the pool after a delay. Every lending is recorded with its object,
 * batch number and timer, and a timer returns an object only if that record still stands.
 */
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
    // Draws from the enclosing square and rejects the corners: (0.9, 0.9) gives 1.62 and is drawn
    // again. Using a random angle and an unadjusted random radius would crowd the centre.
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

// Stops new batches but leaves the return timers in place, so objects already lent are not
// forgotten.
void TemplateBatchLoader::OnDisable() {
    engine::CancelInvoke(*this, generating_);
    generating_ = 0;
}

void TemplateBatchLoader::OnDestroy() { ForgetAll(); }

void TemplateBatchLoader::GenerateAll() {
    const std::string path = folder + "/" + templateName;
    const uint64_t batch = ++batch_;
    for (int i = 0; i < count; ++i) {
        engine::SceneObject* go = PoolManager::Instance()->GetObjectFromPool(
            path, 1, Pool::PoolInflateType::INCREMENT, Pool::PoolRecycleType::ACTIVE);
        // The pool may have nothing to give, so a batch can hold fewer than count objects.
        if (!go) continue;
        go->transform().SetParent(&transform(), false);
        const engine::Vector2 p = InsideUnitCircle();
        // The disc lies flat: with range 5, the point (0.6, -0.4) becomes (3, 0, -2).
        go->transform().SetLocalPosition({p.x * range, 0, p.y * range});
        const engine::Handle<engine::SceneObject> object(go);
        // Lent again by this batch: the return of its earlier lending no longer applies.
        auto old = std::find_if(lent_.begin(), lent_.end(), [&](const Lent& l) { return l.object == object; });
        if (old != lent_.end()) Forget(old);
        // The timer can outlast this component, so it holds a handle that is checked when it
        // fires, not a bare this.
        const engine::Handle<TemplateBatchLoader> self(this);
        const int timer = TimerManager::Instance()->AddTimer(kRecycleDelay, [self, object, batch](const std::any&) {
            if (TemplateBatchLoader* loader = self.Get()) loader->ReturnIfStillLent(object, batch);
        });
        lent_.push_back(Lent{object, batch, timer});
    }
}

void TemplateBatchLoader::ReturnIfStillLent(const engine::Handle<engine::SceneObject>& object, uint64_t batch) {
    auto it = std::find_if(lent_.begin(), lent_.end(),
                           [&](const Lent& l) { return l.object == object && l.batch == batch; });
    if (it == lent_.end()) return;
    lent_.erase(it);
    engine::SceneObject* go = object.Get();
    // An object that has since been destroyed or moved under another parent is left alone.
    if (go && go->transform().parent() == &transform()) RecycleGo(go);
}

void TemplateBatchLoader::RecycleGo(engine::SceneObject* go) {
    if (go) PoolManager::Instance()->Recycle(go);
}

void TemplateBatchLoader::CleanChild() {
    // Every child goes back now: no return of an earlier batch is left to do.
    ForgetAll();
    engine::Transform& t = transform();
    // Counts down because recycling can take a child out of the list, which would shift the ones
    // after it.
    for (size_t i = t.childCount(); i-- > 0;)
        if (engine::Transform* child = t.GetChild(i)) PoolManager::Instance()->Recycle(child->sceneObject());
}

void TemplateBatchLoader::Forget(std::vector<Lent>::iterator it) {
    if (TimerManager::HasInstance()) TimerManager::Instance()->RemoveTimer(it->timer);
    lent_.erase(it);
}

void TemplateBatchLoader::ForgetAll() {
    // Walks the list without calling Forget, whose erase would invalidate the loop.
    if (TimerManager::HasInstance())
        for (const Lent& l : lent_) TimerManager::Instance()->RemoveTimer(l.timer);
    lent_.clear();
}

}  // namespace BX::Template
