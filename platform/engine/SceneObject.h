#pragma once
// Scene objects, their transforms and components.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"
#include "platform/engine/Routine.h"

namespace engine {

class SceneObject;
class Component;
class Engine;

// Position, rotation and scale of a scene object, relative to its parent. World values
// are derived from the parent chain on every read. An engine object of its own (it lives
// and dies with its scene object), so handles and scripts reach it weakly.
class Transform final : public Object {
public:
    SceneObject* sceneObject() const { return owner_; }
    Transform* parent() const { return parent_; }
    const std::vector<Transform*>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    Transform* GetChild(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    // Finds a descendant by a relative path of names ("A/B/C").
    Transform* Find(std::string_view path) const;
    Transform* root();

    // Re-parents; with worldPositionStays the world position, rotation and scale are kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);

    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    void SetLocalPosition(Vector3 v) {
        localPosition_ = v;
        hasChanged_ = true;
    }
    void SetLocalRotation(Quaternion q) {
        localRotation_ = q;
        hasChanged_ = true;
    }
    void SetLocalScale(Vector3 v) {
        localScale_ = v;
        hasChanged_ = true;
    }

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    void SetPosition(Vector3 world);
    void SetRotation(Quaternion world);

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;

    // Set by every write to this transform's own placement (even of the same value) and
    // by re-parenting; only code clears it. A parent's move does not set it.
    bool hasChanged() const { return hasChanged_; }
    void SetHasChanged(bool changed) { hasChanged_ = changed; }

private:
    friend class SceneObject;
    friend class Engine;
    explicit Transform(SceneObject* owner) : owner_(owner) {}
    void DetachFromParent();

    SceneObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
    bool hasChanged_ = true;
};

class SceneObject final : public Object {
public:
    // Objects are made through Engine::CreateObject / SceneObject::Create.
    static SceneObject* Create(std::string name = "New Object", SceneObject* parent = nullptr);

    ~SceneObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void SetLayer(int l) { layer_ = l; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    // Survives scene loads (root objects; a child follows its root).
    void MarkDontDestroyOnLoad();
    bool dontDestroyOnLoad() const;

    // Adds a component: its Awake runs before this returns (if the object is active),
    // then OnEnable.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !IsDestroying(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !IsDestroying(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform_.children())
            if (T* t = child->sceneObject()->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (Transform* child : transform_.children())
            child->sceneObject()->GetComponentsInChildren<T>(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Delivers a named message with one text to every component of this object that
    // handles that name. Returns how many received it.
    int SendMessage(std::string_view name, const std::string& text = {});

    bool destroying() const { return destroying_; }

private:
    friend class Engine;
    friend class Component;
    friend class Transform;
    explicit SceneObject(std::string name);
    void Attach(std::unique_ptr<Component> c);
    static bool IsDestroying(const Component* c);
    void PropagateActive(bool wasActive);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool dontDestroyOnLoad_ = false;
    bool destroying_ = false;
    Transform transform_{this};
    std::vector<std::unique_ptr<Component>> components_;
};

// Base of every component. Hooks are no-ops by default.
class Component : public Object {
public:
    Component();
    ~Component() override;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}

    SceneObject* sceneObject() const { return owner_; }
    Transform& transform() const { return owner_->transform(); }
    const std::string& name() const { return owner_->name(); }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy() && !destroying_; }
    bool destroying() const { return destroying_; }

    // Update order: lower first; equal orders keep creation order.
    int executionOrder() const { return executionOrder_; }
    void SetExecutionOrder(int order);

    // Starts a routine on this component: its first step runs before this returns.
    // Returns 0 (and logs) when the object is inactive.
    RoutineId StartCoroutine(Routine routine);
    void StopCoroutine(RoutineId id);
    void StopAllCoroutines();

    // Registers the handler of a named message (SceneObject::SendMessage).
    void OnMessage(std::string name, std::function<void(const std::string&)> handler);
    bool HandlesMessage(std::string_view name) const;

private:
    friend class SceneObject;
    friend class Engine;
    SceneObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not
    bool destroying_ = false;
    int executionOrder_ = 0;
    uint64_t creationSeq_ = 0;
    std::vector<std::pair<std::string, std::function<void(const std::string&)>>> messages_;
};

// Destroys at the end of the frame / at once. Children go with their object.
void Destroy(SceneObject* object);
void Destroy(Component* component);
void DestroyImmediate(SceneObject* object);
void DestroyImmediate(Component* component);

}  // namespace engine
