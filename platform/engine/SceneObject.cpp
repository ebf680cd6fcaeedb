/*
 * Implements the tree of scene objects, their transforms and the components attached to them.
 * Deleting an object deletes its subtree, while objects without a parent are listed with the
 * engine. World placement is worked out from the parent chain on each read. Changes of active
 * state go through PropagateActive, which runs the component hooks down the tree. A hook may
 * destroy objects, so code that carries on after one holds handles and checks them again. Deferred
 * destruction is only queued here and left to the engine.
 */
#include "platform/engine/SceneObject.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ObjectMessage.h"

namespace engine {
namespace {

// Runs a component hook; what it throws is logged and goes no further, so the other
// components of the walk still get theirs.
template <class Fn>
void GuardedHook(const char* what, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error(std::string("Exception in ") + what + ": " + e.what());
    } catch (...) {
        Log::Error(std::string("Exception in ") + what + ": unknown exception");
    }
}

}  // namespace

// ---- Transform ----

int Transform::GetSiblingIndex() const {
    if (!parent_) {
        auto roots = Engine::Current().RootObjects();
        auto it = std::find(roots.begin(), roots.end(), owner_);
        // An object that is not in the root list answers 0, the same as the first root.
        return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
    }
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
    // Roots have no sibling list here, so the call leaves their order alone.
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::find(sib.begin(), sib.end(), this));
    // The index counts positions after the removal: in A, B, C, moving A to 1 gives B, A, C.
    // Negative values go first and values past the end go last.
    size_t at = index < 0 ? 0 : std::min(static_cast<size_t>(index), sib.size());
    sib.insert(sib.begin() + static_cast<std::ptrdiff_t>(at), this);
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view seg = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty segments are skipped, so "/A//B" finds the same as "A/B", and an empty path
        // answers this transform.
        if (seg.empty()) continue;
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->owner_->name() == seg) {
                // The first child of that name wins and the search never backs up: if the rest of
                // the path fails below it, a second child of the same name is not tried.
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

void Transform::DetachFromParent() {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // Walks up from the new parent. Linking below itself would close a loop, and the walks up the
    // parent chain would never end.
    for (Transform* p = parent; p; p = p->parent_)
        if (p == this) {
            Log::Error("Cannot set a transform's parent to itself or to one of its children");
            return;
        }
    // World values are read while the old chain is still linked; after the move they would come
    // from the new parent.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    bool wasActive = owner_->activeInHierarchy();
    Handle<SceneObject> oldParent(parent_ ? parent_->owner_ : nullptr);
    Engine& eng = Engine::Current();
    // Only parentless objects belong in the engine's root list, so the object leaves it here and
    // joins it below when it ends up without a parent.
    if (!parent_) eng.Unregister(owner_);
    DetachFromParent();
    parent_ = parent;
    hasChanged_ = true;
    if (parent_) {
        parent_->children_.push_back(this);
    } else {
        eng.Register(owner_);
    }
    if (worldPositionStays) {
        // Position, rotation and scale are each turned back into local values against the new
        // parent, which is why parent_ is switched first.
        SetPosition(wp);
        SetRotation(wr);
        Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
        // Undoes the per-axis product of lossyScale: world scale 6 under a parent scale of 2 gives
        // local 3. An axis where the parent's scale is 0 cannot be divided, so it takes the world
        // value as it is.
        localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z};
    }
    // Taken first: a hook of the activation may destroy the object, and this with it.
    Handle<SceneObject> self(owner_), newParent(parent_ ? parent_->owner_ : nullptr);
    // Hooks run only if the new chain changes the active state, as when an active object moves
    // under an inactive parent.
    owner_->PropagateActive(wasActive);
    // The hierarchy messages: the object's own, then its old and its new parent's.
    if (SceneObject* o = self.Get()) SendObjectMessage(*o, {ObjectMessageId::TransformParentChanged, {}});
    if (SceneObject* o = oldParent.Get()) SendObjectMessage(*o, {ObjectMessageId::TransformChildrenChanged, {}});
    if (SceneObject* o = newParent.Get()) SendObjectMessage(*o, {ObjectMessageId::TransformChildrenChanged, {}});
}

Vector3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

Quaternion Transform::rotation() const {
    // The parent's rotation stands on the left, so the local one is applied first.
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

Vector3 Transform::lossyScale() const {
    return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::SetPosition(Vector3 world) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

void Transform::SetRotation(Quaternion world) {
    SetLocalRotation(parent_ ? parent_->rotation().Inverse() * world : world);
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    // Scales, then rotates, then translates. InverseTransformPoint undoes these in the opposite
    // order, so the two must change together.
    return position() + rotation() * Vector3::Scale(lossyScale(), local);
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Vector3 v = rotation().Inverse() * (world - position());
    Vector3 s = lossyScale();
    // An axis with zero scale has no inverse and answers 0 instead of dividing.
    return {s.x != 0 ? v.x / s.x : 0, s.y != 0 ? v.y / s.y : 0, s.z != 0 ? v.z / s.z : 0};
}

// ---- SceneObject ----

SceneObject* SceneObject::Create(std::string name, SceneObject* parent) {
    Engine& eng = Engine::Current();
    auto* o = new SceneObject(std::move(name));
    if (parent) {
        // Linked directly rather than through SetParent: a new object has no components yet, so
        // there are no hooks or messages to deliver, and its local placement stays at the
        // defaults.
        o->transform_.parent_ = &parent->transform_;
        parent->transform_.children_.push_back(&o->transform_);
    } else {
        eng.Register(o);
    }
    return o;
}

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {}

SceneObject::~SceneObject() {
    // Children first, newest last-in first-out, then our components.
    while (!transform_.children_.empty()) {
        Transform* child = transform_.children_.back();
        transform_.children_.pop_back();
        // The link is cut before the delete, so the child's destructor does not reach back into
        // this list.
        child->parent_ = nullptr;
        delete child->owner_;
    }
    // Cleared explicitly, so components go while this object is still registered and linked to its
    // parent.
    components_.clear();
    if (!transform_.parent_) {
        if (Engine* eng = Engine::TryCurrent()) eng->Unregister(this);
    }
    transform_.DetachFromParent();
}

bool SceneObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent_)
        if (!t->owner_->activeSelf_) return false;
    return true;
}

void SceneObject::SetActive(bool active) {
    if (active == activeSelf_) return;
    // Taken before the flag changes, for PropagateActive to compare with. Under an inactive parent
    // both states are false, so the flag flips and no hook runs.
    bool was = activeInHierarchy();
    activeSelf_ = active;
    PropagateActive(was);
}

void SceneObject::PropagateActive(bool wasActive) {
    bool now = activeInHierarchy();
    if (now == wasActive || destroying_) return;
    // A hook may destroy this object at once (a duplicate removing itself in Awake): the
    // walk ends there.
    Handle<SceneObject> self(this);
    // Components of this object, then of every child that is itself active. The walk
    // goes over the components there were at its start, so one a hook removes moves no
    // other out of its turn.
    std::vector<Handle<Component>> comps;
    comps.reserve(components_.size());
    for (const auto& p : components_) comps.emplace_back(p.get());
    for (const auto& hc : comps) {
        Component* c = hc.Get();
        if (!c || c->destroying_) continue;
        if (now) {
            // Awake runs once in a component's life, at its first activation. The flag goes up
            // before the call, so a nested activation cannot run it again.
            if (!c->awoken_) {
                c->awoken_ = true;
                GuardedHook("Awake", [&] { c->Awake(); });
                if (!self) return;
            }
            // Everything is checked afresh because Awake may have removed or disabled the
            // component, switched the object off, or already caused OnEnable to run.
            if (hc && c->enabled_ && !c->enableCalled_ && activeInHierarchy()) {
                c->enableCalled_ = true;
                GuardedHook("OnEnable", [&] { c->OnEnable(); });
                if (!self) return;
            }
        } else {
            // OnDisable goes only to components whose OnEnable ran, which keeps the two paired.
            if (c->enableCalled_) {
                c->enableCalled_ = false;
                GuardedHook("OnDisable", [&] { c->OnDisable(); });
                if (!self) return;
            }
            Engine::Current().StopAll(c);
        }
    }
    // Children are copied to handles because their hooks may re-parent or destroy siblings during
    // the walk.
    std::vector<Handle<SceneObject>> kids;
    kids.reserve(transform_.children_.size());
    for (Transform* child : transform_.children_) kids.emplace_back(child->owner_);
    // A child that is itself active shared this object's earlier state, so wasActive holds for it
    // too. One switched off by itself was inactive before and stays so, with its whole subtree.
    for (auto& h : kids)
        if (SceneObject* k = h.Get(); k && k->activeSelf_) k->PropagateActive(wasActive);
}

void SceneObject::MarkDontDestroyOnLoad() {
    // Only the root's flag is set, and the getter reads only the root's, so an object moved under
    // another root follows that one.
    transform_.root()->owner_->dontDestroyOnLoad_ = true;
}

bool SceneObject::dontDestroyOnLoad() const {
    const Transform* t = &transform_;
    while (t->parent_) t = t->parent_;
    return t->owner_->dontDestroyOnLoad_;
}

void SceneObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // Owner and list entry are in place before any hook, so Awake can reach its object and sibling
    // components.
    raw->owner_ = this;
    components_.push_back(std::move(c));
    Engine& eng = Engine::Current();
    eng.Register(raw);
    // On an inactive object Awake waits until PropagateActive sees the first activation.
    if (!activeInHierarchy()) return;
    Handle<Component> h(raw);
    raw->awoken_ = true;
    GuardedHook("Awake", [&] { raw->Awake(); });
    // Awake may have destroyed or disabled the component, or toggled it so that SetEnabled already
    // ran OnEnable.
    if (h && raw->enabled_ && !raw->enableCalled_ && raw->isActiveAndEnabled()) {
        raw->enableCalled_ = true;
        GuardedHook("OnEnable", [&] { raw->OnEnable(); });
    }
}

bool SceneObject::IsDestroying(const Component* c) { return c->destroying_; }

int SceneObject::SendMessage(std::string_view name, const std::string& text) {
    // Receivers are fixed before the first handler runs, so a component added by a handler does
    // not get this message.
    std::vector<Handle<Component>> targets;
    for (const auto& c : components_)
        if (!c->destroying_ && c->HandlesMessage(name)) targets.emplace_back(c.get());
    int delivered = 0;
    for (auto& h : targets) {
        Component* c = h.Get();
        if (!c) continue;
        for (size_t i = 0; i < c->messages_.size(); ++i) {
            if (c->messages_[i].first != name) continue;
            auto fn = c->messages_[i].second;  // the handler may unregister itself
            // Counted before the call, so a handler that throws still counts as reached.
            ++delivered;
            try {
                fn(text);
            } catch (const std::exception& e) {
                Log::Error(std::string("Exception in message handler ") + std::string(name) + ": " + e.what());
            }
            // OnMessage keeps one entry per name, so the first match is the only one.
            break;
        }
    }
    return delivered;
}

// ---- Component ----

Component::Component() = default;
Component::~Component() = default;

void Component::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Before Awake or on an inactive object only the flag changes; the next activation reads it
    // and decides on OnEnable.
    if (!owner_ || !awoken_ || destroying_ || !owner_->activeInHierarchy()) return;
    if (enabled_ && !enableCalled_) {
        enableCalled_ = true;
        GuardedHook("OnEnable", [&] { OnEnable(); });
    } else if (!enabled_ && enableCalled_) {
        enableCalled_ = false;
        GuardedHook("OnDisable", [&] { OnDisable(); });
    }
}

void Component::SetExecutionOrder(int order) {
    executionOrder_ = order;
    Engine::Current().orderDirty_ = true;
}

RoutineId Component::StartCoroutine(Routine routine) { return Engine::Current().Start(this, std::move(routine)); }
void Component::StopCoroutine(RoutineId id) { Engine::Current().Stop(id); }
void Component::StopAllCoroutines() { Engine::Current().StopAll(this); }

void Component::OnMessage(std::string name, std::function<void(const std::string&)> handler) {
    for (auto& m : messages_)
        if (m.first == name) {
            m.second = std::move(handler);
            return;
        }
    messages_.emplace_back(std::move(name), std::move(handler));
}

bool Component::HandlesMessage(std::string_view name) const {
    // An entry with an empty function counts as unhandled, so registering an empty handler turns a
    // name off.
    for (const auto& m : messages_)
        if (m.first == name && m.second) return true;
    return false;
}

// ---- Destroy ----

void Destroy(SceneObject* object) {
    if (!object) return;
    // Only queues the object: its place in the tree and its flags stay as they are until the
    // engine works through the queue.
    Engine::Current().deferredObjects_.emplace_back(object);
}

void Destroy(Component* component) {
    if (!component) return;
    Engine::Current().deferredComponents_.emplace_back(component);
}

void DestroyImmediate(SceneObject* object) {
    if (object) Engine::Current().DestroyNow(object);
}

void DestroyImmediate(Component* component) {
    if (component) Engine::Current().DestroyNow(component);
}

}  // namespace engine
