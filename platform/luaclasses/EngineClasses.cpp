/*
 * Describes the engine's types to Lua. The Register functions declare classes on a LuaState
 * through ClassBuilder chains, and two list functions return those registrations for a caller to
 * run in order. A base class is declared before the classes that name it, within a function and
 * across the list. Component lookups from scripts pass through a lambda to FindComponent or
 * FindInChildren and come back as a Found, whose Stack specialization decides which class the
 * script sees.
 */
#include "platform/luaclasses/EngineClasses.h"

#include <nlohmann/json.hpp>

#include <string>

#include "platform/engine/Animator.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Material.h"
#include "platform/engine/ObjectMessage.h"
#include "platform/engine/ObjectTree.h"
#include "platform/engine/Routine.h"
#include "platform/lua/ClassBuilder.h"

namespace lua {
namespace {

using engine::Component;
using engine::SceneObject;
using engine::Transform;

// The first component of the object that is of the class, or nullptr.
Component* FindComponent(const SceneObject* o, const ClassInfo* cls) {
    // A null object, a null class and a class without an isInstance test all match nothing. A
    // non-null result therefore implies a non-null cls, which pushing a Found relies on.
    if (!o || !cls || !cls->isInstance) return nullptr;
    // Components are tried in the order the object holds them. One marked as destroying is passed
    // over although it is still in the list, so a script gets the next match or nil instead.
    for (const auto& c : o->components())
        if (!c->destroying() && cls->isInstance(c.get())) return c.get();
    return nullptr;
}

// Depth-first search that tries the object itself before its children and stops at the first
// match. If A has children B and D, and B has child C, the order is A, B, C, D, so a match on C
// wins over one on D.
Component* FindInChildren(const SceneObject* o, const ClassInfo* cls, bool includeInactive) {
    // Unless inactive objects are included, an inactive one ends its whole branch here. This holds
    // for the starting object too: it gives nothing when inactive, even if it carries the
    // component itself.
    if (!o || (!includeInactive && !o->activeInHierarchy())) return nullptr;
    if (Component* c = FindComponent(o, cls)) return c;
    for (Transform* child : o->transform().children())
        if (Component* c = FindInChildren(child->sceneObject(), cls, includeInactive)) return c;
    return nullptr;
}

// A component found for a class: pushed as that class at least, so the script sees the
// members of the class it asked for even when the object's own type is not registered.
struct Found {
    Component* component = nullptr;
    // The class the script asked for, kept beside the component as the fallback when its run-time
    // class cannot be used.
    const ClassInfo* cls = nullptr;
};

}  // namespace

// An explicit specialization must stand in a namespace that encloses Stack, which the unnamed one
// does not, and must come before the lambdas below that return a Found. This is why the unnamed
// namespace closes and opens again around it.
template <>
struct Stack<Found> {
    static void Push(lua_State* L, const Found& f) {
        // A failed search reaches the script as nil. The test has to come first because the typeid
        // below dereferences the pointer.
        if (!f.component) {
            lua_pushnil(L);
            return;
        }
        const ClassInfo* dynamic = FindClass(L, typeid(*f.component));
        // The more specific class wins when it is registered and derives from the one asked for.
        // Asking for Engine.Component and finding an Animator pushes Engine.Animator, while a
        // collider of an unregistered type found through Engine.Collider is pushed as
        // Engine.Collider.
        const ClassInfo* cls = dynamic && dynamic->IsA(f.cls) ? dynamic : f.cls;
        // The object is identified to Lua by handle slot and generation, not by its address.
        PushEngineObject(L, cls, f.component->HandleSlot(), f.component->HandleGeneration());
    }
};

namespace {

// Engine.Object comes first because the other three classes here name it as their base. A new
// class belongs after its own base.
void RegisterObjects(LuaState& s) {
    ClassBuilder<engine::Object>(s, "Engine.Object").Method("GetInstanceID", &engine::Object::GetInstanceID);

    // Names given twice, such as Create and SendMessage, are overloads chosen by the script's
    // arguments. Each form has its own lambda because a C++ default argument is not part of a
    // function's type and would be lost through a member pointer.
    ClassBuilder<SceneObject>(s, "Engine.SceneObject")
        .Base<engine::Object>()
        .Static("Create", [](std::string name) { return SceneObject::Create(std::move(name)); })
        .Static("Create", [](std::string name, SceneObject* parent) { return SceneObject::Create(std::move(name), parent); })
        .Static("Find", [](std::string path) -> SceneObject* {
            // Find can be called while no engine is current; the script then gets a null object
            // instead of an error.
            engine::Engine* e = engine::Engine::TryCurrent();
            return e ? e->Find(path) : nullptr;
        })
        .Static("Destroy", [](SceneObject* o) { engine::Destroy(o); })
        .Property("name", &SceneObject::name, &SceneObject::SetName)
        .Property("tag", &SceneObject::tag, &SceneObject::SetTag)
        .Property("layer", &SceneObject::layer, &SceneObject::SetLayer)
        .Property("activeSelf", &SceneObject::activeSelf)
        .Property("activeInHierarchy", &SceneObject::activeInHierarchy)
        .Property("transform", [](SceneObject& o) { return &o.transform(); })
        .Method("SetActive", &SceneObject::SetActive)
        .Method("CompareTag", [](SceneObject& o, std::string tag) { return o.CompareTag(tag); })
        .Method("GetComponent", [](SceneObject& o, ClassRef c) { return Found{FindComponent(&o, c.cls), c.cls}; })
        .Method("GetComponentInChildren",
                [](SceneObject& o, ClassRef c) { return Found{FindInChildren(&o, c.cls, false), c.cls}; })
        .Method("GetComponentInChildren", [](SceneObject& o, ClassRef c, bool includeInactive) {
            // This form passes the script's own flag on, while the one above fixes it to false and
            // so skips inactive branches.
            return Found{FindInChildren(&o, c.cls, includeInactive), c.cls};
        })
        // By the type name of the object trees ("RectTransform", "BxLuaComponent", ...).
        .Method("AddComponent",
                [](SceneObject& o, std::string type) { return engine::ComponentTypes::Add(o, type, nlohmann::json::object()); })
        .Method("SendMessage", [](SceneObject& o, std::string name) { return o.SendMessage(name); })
        .Method("SendMessage", [](SceneObject& o, std::string name, std::string text) { return o.SendMessage(name, text); });

    // parent has a getter only, so scripts move a transform through SetParent, with or without
    // worldPositionStays. GetChild turns a negative index into null before the cast, since -1 as a
    // size_t would become the largest index. name is read from the scene object, as the transform
    // has none of its own here.
    ClassBuilder<Transform>(s, "Engine.Transform")
        .Base<engine::Object>()
        .Property("sceneObject", &Transform::sceneObject)
        .Property("name", [](Transform& t) { return t.sceneObject()->name(); })
        .Property("parent", &Transform::parent)
        .Method("SetParent", [](Transform& t, Transform* p) { t.SetParent(p); })
        .Method("SetParent", [](Transform& t, Transform* p, bool worldPositionStays) { t.SetParent(p, worldPositionStays); })
        .Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
        .Property("position", &Transform::position, &Transform::SetPosition)
        .Property("localScale", &Transform::localScale, &Transform::SetLocalScale)
        .Property("localRotation", &Transform::localRotation, &Transform::SetLocalRotation)
        .Property("rotation", &Transform::rotation, &Transform::SetRotation)
        .Property("childCount", [](Transform& t) { return static_cast<int>(t.childCount()); })
        .Method("GetChild", [](Transform& t, int i) { return i < 0 ? nullptr : t.GetChild(static_cast<size_t>(i)); })
        .Method("Find", [](Transform& t, std::string path) { return t.Find(path); })
        .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
        .Method("SetSiblingIndex", &Transform::SetSiblingIndex)
        .Method("TransformPoint", &Transform::TransformPoint)
        .Method("InverseTransformPoint", &Transform::InverseTransformPoint)
        .Method("GetComponent", [](Transform& t, ClassRef c) { return Found{FindComponent(t.sceneObject(), c.cls), c.cls}; });

    // GetComponent searches the object that owns this component, so it finds siblings and can also
    // return the component it was called on. These members are inherited by the classes that name
    // Component as their base.
    ClassBuilder<Component>(s, "Engine.Component")
        .Base<engine::Object>()
        .Property("sceneObject", &Component::sceneObject)
        .Property("transform", [](Component& c) { return &c.transform(); })
        .Property("name", [](Component& c) { return c.name(); })
        .Property("enabled", &Component::enabled, &Component::SetEnabled)
        .Property("isActiveAndEnabled", &Component::isActiveAndEnabled)
        .Method("GetComponent", [](Component& c, ClassRef cls) { return Found{FindComponent(c.sceneObject(), cls.cls), cls.cls}; });
}

// Color, Quaternion and Rect name no base and have constructors, so scripts can create them
// directly, unlike the engine objects above.
void RegisterValues(LuaState& s) {
    using engine::Color;
    ClassBuilder<Color>(s, "Engine.Color")
        .Constructor<>()
        .Constructor<float, float, float>()
        .Constructor<float, float, float, float>()
        .Property("r", &Color::r)
        .Property("g", &Color::g)
        .Property("b", &Color::b)
        .Property("a", &Color::a);
    using engine::Quaternion;
    // identity is a static property backed by a function that returns by value, so each read
    // produces a separate quaternion.
    ClassBuilder<Quaternion>(s, "Engine.Quaternion")
        .Constructor<>()
        .Constructor<float, float, float, float>()
        .Property("x", &Quaternion::x)
        .Property("y", &Quaternion::y)
        .Property("z", &Quaternion::z)
        .Property("w", &Quaternion::w)
        .StaticProperty("identity", [] { return Quaternion::identity(); })
        .Static("Euler", [](float x, float y, float z) { return Quaternion::Euler(x, y, z); });
    using engine::Rect;
    ClassBuilder<Rect>(s, "Engine.Rect")
        .Constructor<>()
        .Constructor<float, float, float, float>()
        .Property("x", &Rect::x)
        .Property("y", &Rect::y)
        .Property("width", &Rect::width)
        .Property("height", &Rect::height);
    using engine::Time;
    // Has static properties only and no constructor, so scripts use the class itself. timeScale is
    // the one entry with a setter; assigning it goes through SetTimeScale.
    ClassBuilder<Time>(s, "Engine.Time")
        .StaticProperty("time", &Time::time)
        .StaticProperty("deltaTime", &Time::deltaTime)
        .StaticProperty("unscaledTime", &Time::unscaledTime)
        .StaticProperty("unscaledDeltaTime", &Time::unscaledDeltaTime)
        .StaticProperty("timeScale", &Time::timeScale, &Time::SetTimeScale)
        .StaticProperty("frameCount", &Time::frameCount)
        .StaticProperty("realtimeSinceStartup", &Time::realtimeSinceStartup);
}

// Asset must stay first, and Texture before Texture2D, because the later classes name them as
// bases. name is declared once on Asset and inherited.
void RegisterAssets(LuaState& s) {
    using engine::Asset;
    ClassBuilder<Asset>(s, "Engine.Asset").Base<engine::Object>().Property("name", &Asset::name);
    // bytes is built from the whole range, not from a C string, so zero bytes inside the data are
    // kept. Each read copies the full content, so a script that needs it repeatedly should hold on
    // to the result.
    ClassBuilder<engine::TextAsset>(s, "Engine.TextAsset")
        .Base<Asset>()
        .Property("text", &engine::TextAsset::text)
        .Property("bytes", [](engine::TextAsset& t) { return std::string(t.bytes().begin(), t.bytes().end()); });
    ClassBuilder<engine::Texture>(s, "Engine.Texture")
        .Base<Asset>()
        .Property("width", &engine::Texture::width)
        .Property("height", &engine::Texture::height);
    // Adds no members of its own; width and height come from Engine.Texture.
    ClassBuilder<engine::Texture2D>(s, "Engine.Texture2D").Base<engine::Texture>();
    using engine::Sprite;
    ClassBuilder<Sprite>(s, "Engine.Sprite")
        .Base<Asset>()
        .Property("texture", [](Sprite& sp) { return sp.texture(); })
        .Property("rect", &Sprite::rect)
        .Property("pivot", &Sprite::pivot)
        .Property("pixelsPerUnit", &Sprite::pixelsPerUnit);
    using engine::Material;
    // Keywords can be tested from a script but not switched, as no method for that is bound.
    ClassBuilder<Material>(s, "Engine.Material")
        .Base<Asset>()
        .Method("GetFloat", &Material::GetFloat)
        .Method("SetFloat", &Material::SetFloat)
        .Method("IsKeywordEnabled", [](Material& m, std::string k) { return m.IsKeywordEnabled(k); });
    ClassBuilder<engine::Shader>(s, "Engine.Shader")
        .Base<Asset>()
        .Static("PropertyToID", [](std::string name) { return engine::Shader::PropertyToID(name); });
}

// Relies on Component being registered already, since the component classes here use it as their
// base and take enabled, transform and GetComponent from it.
void RegisterComponents(LuaState& s) {
    using engine::Camera;
    // main is static and goes through Camera::main at each read, so a script that stores the
    // result does not follow a later change of main camera.
    ClassBuilder<Camera>(s, "Engine.Camera")
        .Base<Component>()
        .StaticProperty("main", &Camera::main)
        .Property("orthographicSize", &Camera::orthographicSize)
        .Property("orthographic", &Camera::orthographic)
        .Property("depth", &Camera::depth)
        .Property("cullingMask", &Camera::cullingMask);
    using engine::AnimatorStateInfo;
    // A plain value, not a component: it has a constructor and no base. The two state queries of
    // Engine.Animator below are what fill it in.
    ClassBuilder<AnimatorStateInfo>(s, "Engine.AnimatorStateInfo")
        .Constructor<>()
        .Property("fullPathHash", &AnimatorStateInfo::fullPathHash)
        .Property("shortNameHash", &AnimatorStateInfo::shortNameHash)
        .Property("normalizedTime", &AnimatorStateInfo::normalizedTime)
        .Property("length", &AnimatorStateInfo::length)
        .Property("loop", &AnimatorStateInfo::loop);
    using engine::Animator;
    // Play and CrossFade each come in two forms. The one without a layer leaves the choice to the
    // default of the C++ method, so changing that default also changes what scripts get.
    ClassBuilder<Animator>(s, "Engine.Animator")
        .Base<Component>()
        .Static("StringToHash", [](std::string name) { return Animator::StringToHash(name); })
        .Property("parameterCount", &Animator::parameterCount)
        .Property("layerCount", &Animator::layerCount)
        .Method("Play", [](Animator& a, std::string path) { a.Play(path); })
        .Method("Play", [](Animator& a, std::string path, int layer) { a.Play(path, layer); })
        .Method("CrossFade", [](Animator& a, std::string path) { a.CrossFade(path); })
        .Method("CrossFade", [](Animator& a, std::string path, int layer) { a.CrossFade(path, layer); })
        .Method("IsInTransition", &Animator::IsInTransition)
        .Method("GetCurrentAnimatorStateInfo", &Animator::GetCurrentAnimatorStateInfo)
        .Method("GetNextAnimatorStateInfo", &Animator::GetNextAnimatorStateInfo);
    // The two collider classes add no members. Registering them gives scripts a class to pass to
    // GetComponent, and gives Found a class to push when the concrete collider type is not
    // registered.
    ClassBuilder<engine::Collider>(s, "Engine.Collider").Base<Component>();
    ClassBuilder<engine::Collider2D>(s, "Engine.Collider2D").Base<Component>();
}

// The collision, hit and event records have getters only and no constructors, so scripts receive
// and read them but cannot build or change them. The lambdas return by value, so altering a vector
// read from a record leaves the record as it was.
void RegisterRecords(LuaState& s) {
    // collider and sceneObject are resolved through Get() at each read, so a script sees the state
    // at that moment and not at the time of the collision.
    ClassBuilder<engine::Collision>(s, "Engine.Collision")
        .Property("collider", [](engine::Collision& c) { return c.collider.Get(); })
        .Property("sceneObject", [](engine::Collision& c) { return c.sceneObject.Get(); })
        .Property("relativeVelocity", [](engine::Collision& c) { return c.relativeVelocity; })
        .Property("point", [](engine::Collision& c) { return c.point; });
    ClassBuilder<engine::Collision2D>(s, "Engine.Collision2D")
        .Property("collider", [](engine::Collision2D& c) { return c.collider.Get(); })
        .Property("sceneObject", [](engine::Collision2D& c) { return c.sceneObject.Get(); })
        .Property("relativeVelocity", [](engine::Collision2D& c) { return c.relativeVelocity; })
        .Property("point", [](engine::Collision2D& c) { return c.point; });
    ClassBuilder<engine::ControllerColliderHit>(s, "Engine.ControllerColliderHit")
        .Property("collider", [](engine::ControllerColliderHit& h) { return h.collider.Get(); })
        .Property("sceneObject", [](engine::ControllerColliderHit& h) { return h.sceneObject.Get(); })
        .Property("point", [](engine::ControllerColliderHit& h) { return h.point; })
        .Property("normal", [](engine::ControllerColliderHit& h) { return h.normal; })
        .Property("moveDirection", [](engine::ControllerColliderHit& h) { return h.moveDirection; })
        .Property("moveLength", [](engine::ControllerColliderHit& h) { return h.moveLength; });
    ClassBuilder<engine::AnimationEvent>(s, "Engine.AnimationEvent")
        .Property("functionName", [](engine::AnimationEvent& e) { return e.functionName; })
        .Property("stringParameter", [](engine::AnimationEvent& e) { return e.stringParameter; })
        .Property("floatParameter", [](engine::AnimationEvent& e) { return e.floatParameter; })
        .Property("intParameter", [](engine::AnimationEvent& e) { return e.intParameter; })
        .Property("time", [](engine::AnimationEvent& e) { return e.time; });
    // Wait objects a routine yields; the scripts get them from the program's helpers.
    ClassBuilder<engine::WaitForEndOfFrame>(s, "Engine.WaitForEndOfFrame").Constructor<>();
    // Like the end-of-frame wait, this one carries no data and can be constructed from Lua. The
    // two classes after it have no constructor, so scripts only read instances handed to them.
    ClassBuilder<engine::WaitForFixedUpdate>(s, "Engine.WaitForFixedUpdate").Constructor<>();
    ClassBuilder<engine::WaitForSeconds>(s, "Engine.WaitForSeconds")
        .Property("seconds", [](engine::WaitForSeconds& w) { return w.seconds; });
    ClassBuilder<engine::CustomYieldInstruction>(s, "Engine.CustomYieldInstruction")
        .Property("keepWaiting", &engine::CustomYieldInstruction::keepWaiting);
}

}  // namespace

// RegisterObjects has to run before RegisterAssets and RegisterComponents, which build on Object
// and Component. Nothing is registered here; each entry takes effect when it is called with a
// LuaState.
std::vector<Registration> EngineBindList() {
    return {RegisterObjects, RegisterValues, RegisterAssets, RegisterComponents, RegisterRecords};
}

// Puts the engine's registrations ahead of the UI and tween ones, so classes in those lists can
// name engine classes as bases.
std::vector<Registration> BindingLayerLists() {
    std::vector<Registration> all = EngineBindList();
    // The braces hold the functions themselves, called one at a time by the inner loop, so the UI
    // entries precede the tween entries. Both must have the same signature for auto* to deduce one
    // pointer type.
    for (auto* list : {EngineUIBindList, TweenBindList})
        for (Registration& r : list()) all.push_back(std::move(r));
    return all;
}

}  // namespace lua
