/*
 * Builds pool instances from an asset or by copying a live object, and remembers the root's name,
 * layer and placement. A live object is read again at each use, so changes to it reach the pool,
 * and the last reading remains once the object is gone. An asset's values are read once, from the
 * first instance built.
 */
#include "content/pools/PoolTemplate.h"

#include "platform/engine/Instantiate.h"
#include "platform/engine/ObjectTree.h"
#include "platform/engine/RectTransform.h"

namespace BX::Pool {

bool PoolTemplate::exists() const {
    if (asset_) return engine::IsLive(asset_.get());
    return object_ != nullptr;
}

// In place, so that refreshing a known root allocates nothing.
void PoolTemplate::Read(Root& r, const engine::SceneObject& o) {
    r.name = o.name();
    r.layer = o.layer();
    const engine::Transform& t = o.transform();
    r.localPosition = t.localPosition();
    r.localRotation = t.localRotation();
    r.localScale = t.localScale();
    if (const auto* rect = o.GetComponent<engine::RectTransform>()) {
        r.hasRect = true;
        r.anchoredPosition3D = rect->anchoredPosition3D();
        r.sizeDelta = rect->sizeDelta();
    } else {
        r.hasRect = false;
    }
}

void PoolTemplate::Snapshot(const engine::SceneObject& o) {
    if (!snapshot_) snapshot_ = Root{};
    Read(*snapshot_, o);
}

engine::SceneObject* PoolTemplate::Instantiate(engine::Transform* parent) {
    if (!exists()) return nullptr;
    if (asset_) {
        engine::SceneObject* made = engine::InstantiateTemplate(*asset_, parent);
        if (made && !snapshot_) Snapshot(*made);
        return made;
    }
    engine::SceneObject* original = object_.Get();
    // Read before copying, so root() still has an answer if the original is destroyed later.
    Snapshot(*original);
    return engine::Instantiate(*original, parent);
}

const PoolTemplate::Root* PoolTemplate::root() {
    // Without a live object, which is also the case for an asset, the stored snapshot is returned
    // unchanged.
    if (engine::SceneObject* original = object_.Get()) Snapshot(*original);
    return snapshot_ ? &*snapshot_ : nullptr;
}

void PoolTemplate::Reset() {
    asset_.reset();
    object_ = nullptr;
    snapshot_.reset();
}

}  // namespace BX::Pool
