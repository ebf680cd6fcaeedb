/*
 * Tells the Lua state which engine classes, components and utility functions scripts can use, and
 * under which names. Three registration functions do this: one for the engine classes, one for the
 * Lua-bound components that build on them, and one for the static utilities. InstallLuaComponents
 * only hands them to the script host, which runs them during its own set-up. Engine classes are
 * bound only where the state has none for that type yet; the component and utility classes are
 * bound without such a test.
 */
#include "shell/components/LuaComponentClasses.h"

#include <stdexcept>
#include <typeinfo>

#include "platform/engine/Material.h"
#include "platform/engine/ObjectMessage.h"
#include "platform/engine/RichText.h"
#include "platform/engine/UI.h"
#include "platform/lua/ClassBuilder.h"
#include "shell/components/BxLuaSeldomComponent.h"
#include "shell/components/LuaComponentTypes.h"
#include "shell/components/LuaEngineObject.h"
#include "shell/lua/BxLuaScriptMng.h"
#include "shell/util/LuaUtil.h"

namespace BxLuaComponentTypes {
namespace {

using engine::Component;
using engine::SceneObject;
using engine::Transform;

// The look-up goes by C++ type and not by Lua name, so a class bound elsewhere under another name
// counts as present and is kept.
template <class T>
bool Missing(lua::LuaState& s) {
    return s.FindClass(typeid(T)) == nullptr;
}

// Each block stands alone: when the state already knows a type, its binding stays as it is and
// none of the members listed here are added to it. Component is bound ahead of the text, image and
// collider classes that name it as their base, and that order should be kept when adding a class.
void RegisterEngineClasses(lua::LuaState& s) {
    // The property activeSelf has a getter only, so scripts switch an object on or off through
    // SetActive, while name and tag can be assigned directly.
    if (Missing<SceneObject>(s))
        lua::ClassBuilder<SceneObject>(s, "Engine.SceneObject")
            .Property("name", &SceneObject::name, &SceneObject::SetName)
            .Property("tag", &SceneObject::tag, &SceneObject::SetTag)
            .Property("activeSelf", &SceneObject::activeSelf)
            .Property("transform", [](SceneObject& o) { return &o.transform(); })
            .Method("SetActive", &SceneObject::SetActive);
    if (Missing<Transform>(s))
        lua::ClassBuilder<Transform>(s, "Engine.Transform")
            .Property("sceneObject", &Transform::sceneObject)
            .Property("parent", &Transform::parent)
            .Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
            .Property("position", &Transform::position, &Transform::SetPosition)
            .Property("childCount", [](Transform& t) { return static_cast<int>(t.childCount()); });
    if (Missing<Component>(s))
        lua::ClassBuilder<Component>(s, "Engine.Component")
            .Property("sceneObject", &Component::sceneObject)
            .Property("transform", [](Component& c) { return &c.transform(); })
            .Property("enabled", &Component::enabled, &Component::SetEnabled);
    if (Missing<engine::Text>(s))
        lua::ClassBuilder<engine::Text>(s, "Engine.UI.Text")
            .Base<Component>()
            .Property("text", &engine::Text::text, [](engine::Text& t, std::string v) { t.SetText(std::move(v)); });
    if (Missing<engine::RichText>(s))
        lua::ClassBuilder<engine::RichText>(s, "Engine.RichText")
            .Base<Component>()
            .Property("text", &engine::RichText::text,
                      [](engine::RichText& t, std::string v) { t.SetText(std::move(v)); });
    if (Missing<engine::Image>(s)) lua::ClassBuilder<engine::Image>(s, "Engine.UI.Image").Base<Component>();
    if (Missing<engine::Material>(s))
        lua::ClassBuilder<engine::Material>(s, "Engine.Material")
            .Property("name", &engine::Material::name)
            .Method("GetFloat", &engine::Material::GetFloat)
            .Method("SetFloat", &engine::Material::SetFloat)
            .Method("IsKeywordEnabled", [](engine::Material& m, std::string k) { return m.IsKeywordEnabled(k); });
    if (Missing<engine::Shader>(s))
        lua::ClassBuilder<engine::Shader>(s, "Engine.Shader")
            .Static("PropertyToID", [](std::string name) { return engine::Shader::PropertyToID(name); });
    if (Missing<engine::Collider>(s)) lua::ClassBuilder<engine::Collider>(s, "Engine.Collider").Base<Component>();
    if (Missing<engine::Collider2D>(s))
        lua::ClassBuilder<engine::Collider2D>(s, "Engine.Collider2D").Base<Component>();
    // The collider and the scene object are held through handles, and Get runs each time a script
    // reads the property. A script that keeps the record therefore sees what the handle gives at
    // that moment, not a pointer taken when the contact happened.
    if (Missing<engine::Collision>(s))
        lua::ClassBuilder<engine::Collision>(s, "Engine.Collision")
            .Property("collider", [](engine::Collision& c) { return c.collider.Get(); })
            .Property("sceneObject", [](engine::Collision& c) { return c.sceneObject.Get(); })
            .Property("relativeVelocity", [](engine::Collision& c) { return c.relativeVelocity; })
            .Property("point", [](engine::Collision& c) { return c.point; });
    if (Missing<engine::Collision2D>(s))
        lua::ClassBuilder<engine::Collision2D>(s, "Engine.Collision2D")
            .Property("collider", [](engine::Collision2D& c) { return c.collider.Get(); })
            .Property("sceneObject", [](engine::Collision2D& c) { return c.sceneObject.Get(); })
            .Property("relativeVelocity", [](engine::Collision2D& c) { return c.relativeVelocity; })
            .Property("point", [](engine::Collision2D& c) { return c.point; });
    // These lambdas return by value, so a script receives copies of point, normal and
    // moveDirection; changing such a copy leaves the hit record as it was.
    if (Missing<engine::ControllerColliderHit>(s))
        lua::ClassBuilder<engine::ControllerColliderHit>(s, "Engine.ControllerColliderHit")
            .Property("collider", [](engine::ControllerColliderHit& h) { return h.collider.Get(); })
            .Property("sceneObject", [](engine::ControllerColliderHit& h) { return h.sceneObject.Get(); })
            .Property("point", [](engine::ControllerColliderHit& h) { return h.point; })
            .Property("normal", [](engine::ControllerColliderHit& h) { return h.normal; })
            .Property("moveDirection", [](engine::ControllerColliderHit& h) { return h.moveDirection; })
            .Property("moveLength", [](engine::ControllerColliderHit& h) { return h.moveLength; });
    // Getters only: a script can read the fields of the event but cannot assign them through this
    // binding.
    if (Missing<engine::AnimationEvent>(s))
        lua::ClassBuilder<engine::AnimationEvent>(s, "Engine.AnimationEvent")
            .Property("functionName", [](engine::AnimationEvent& e) { return e.functionName; })
            .Property("stringParameter", [](engine::AnimationEvent& e) { return e.stringParameter; })
            .Property("floatParameter", [](engine::AnimationEvent& e) { return e.floatParameter; })
            .Property("intParameter", [](engine::AnimationEvent& e) { return e.intParameter; })
            .Property("time", [](engine::AnimationEvent& e) { return e.time; });
}

// The form without script arguments. A call needs a writable cache, which it may fill or empty, so
// the function passed in is copied to a local one and the caller's own stays untouched. When func
// is empty the method is looked up by name, and because the cache ends with this call, the next
// such call looks it up again.
lua::LuaRef Bridge(BxLuaComponent& c, const std::string& name, const lua::LuaFunction& func) {
    BxLuaFunctionCache cache = func;
    return c.BridgeFunctionRef(name, cache);
}

// BxLuaComponentBase is bound before BxLuaComponent, which names it as base. Component and
// engine::Image must already be known to the state, which RegisterEngineClasses sees to by running
// earlier.
void RegisterComponentClasses(lua::LuaState& s) {
    lua::ClassBuilder<BxLuaComponentBase>(s, "BxLuaComponentBase")
        .Base<Component>()
        .Method("GetLuaTable", &BxLuaComponentBase::GetLuaTable);
    // A function passed as `func` is called as the method itself (a full cache).
    lua::ClassBuilder<BxLuaComponent>(s, "BxLuaComponent")
        .Base<BxLuaComponentBase>()
        .Method("GetLuaClassName", &BxLuaComponent::GetLuaClassName)
        .Method("SetLuaParam", [](BxLuaComponent& c, const lua::LuaRef& v) { c.SetLuaParam(v); })
        .Method("OnAniEvent", [](BxLuaComponent& c, const engine::AnimationEvent& e) { c.OnAniEvent(e); })
        .Method("NewEvent", [](BxLuaComponent& c, const engine::AnimationEvent& e) { c.NewEvent(e); })
        .Method("BridgeFunction", Bridge)
        .Method("BridgeFunction",
                [](BxLuaComponent& c, const std::string& name, const lua::LuaFunction& func, const lua::LuaRef& a) {
                    // The argument and the result both travel as Lua references, so a table passed
                    // through here remains the same table instead of being turned into a native
                    // value.
                    BxLuaFunctionCache cache = func;
                    return c.BridgeFunctionRef(name, cache, a);
                })
        .Method("BridgeFunction", [](BxLuaComponent& c, const std::string& name, const lua::LuaFunction& func,
                                     const lua::LuaRef& a, const lua::LuaRef& b, const lua::LuaRef& d) {
            // BridgeFunction is bound for none, one or three script arguments. The third is called
            // d because c is already the component.
            BxLuaFunctionCache cache = func;
            return c.BridgeFunctionRef(name, cache, a, b, d);
        });
    // These two add no members of their own; scripts reach them through what is bound on
    // Component, such as sceneObject and enabled.
    lua::ClassBuilder<BxLuaSeldomComponent>(s, "BxLuaSeldomComponent").Base<Component>();
    lua::ClassBuilder<BxLuaSeldomComponentBase>(s, "BxLuaSeldomComponentBase").Base<Component>();
    lua::ClassBuilder<BX::UI::BXImage>(s, "BX.UI.BXImage")
        .Base<engine::Image>()
        .Property("MaskInUV2", &BX::UI::BXImage::MaskInUV2);
}

// The term setters take a text or a rich-text component, told apart by its kind.
void SetTerm(const LuaEngineObject& target, int hash, const std::vector<BX::ScriptValue>* args, bool rich) {
    using BX::Util::LuaUtil;
    // A null args means that no argument list was given and selects the plain setters. An empty
    // list is different: a script passing {} arrives here with args set and zero values, and still
    // takes the setter with arguments. The span only points into the caller's vector, which
    // outlives this call.
    std::span<const BX::ScriptValue> values = args ? std::span<const BX::ScriptValue>(*args) : std::span<const BX::ScriptValue>();
    // Only SetRichTextWithTermArgs sets rich, and that closes this branch, so a plain text
    // component given to it ends at the throw. A null object fails both casts and ends there too.
    if (auto* t = dynamic_cast<engine::Text*>(target.object); t && !rich) {
        args ? LuaUtil::SetTextWithTermArgs(t, hash, values) : LuaUtil::SetTextWithTerm(t, hash);
        return;
    }
    // Rich text is accepted when it was asked for or when there are no arguments. SetTextWithTerm
    // therefore works on both kinds, while SetTextWithTermArgs on a rich-text component (args set,
    // rich false) reaches the throw.
    if (auto* t = dynamic_cast<engine::RichText*>(target.object); t && (rich || !args)) {
        args ? LuaUtil::SetRichTextWithTermArgs(t, hash, values) : LuaUtil::SetTextWithTerm(t, hash);
        return;
    }
    throw std::invalid_argument(rich ? "a rich-text component is required" : "a text component is required");
}

// Functions whose parameters already suit Lua are bound by address, and lambdas adapt the others:
// the term setters go through SetTerm, the material functions turn a reference into the pointer
// LuaUtil takes, and the image handle is resolved at the time of the call. The default materials
// are properties, so each is fetched when a script reads it and not during registration.
void RegisterLuaUtil(lua::LuaState& s) {
    using BX::Util::LuaUtil;
    lua::ClassBuilder<LuaUtil>(s, "BX.Util.LuaUtil")
        .Static("SetTextIntValue", &LuaUtil::SetTextIntValue)
        .Static("SetTextFloatValue", &LuaUtil::SetTextFloatValue)
        .Static("SetTextProIntValue", &LuaUtil::SetTextProIntValue)
        .Static("SetTextProFloatValue", &LuaUtil::SetTextProFloatValue)
        .Static("SetTextWithTerm", [](LuaEngineObject t, int hash) { SetTerm(t, hash, nullptr, false); })
        .Static("SetTextWithTermArgs",
                [](LuaEngineObject t, int hash, std::vector<BX::ScriptValue> args) { SetTerm(t, hash, &args, false); })
        .Static("SetRichTextWithTermArgs",
                [](LuaEngineObject t, int hash, std::vector<BX::ScriptValue> args) { SetTerm(t, hash, &args, true); })
        .Static("DOMatFloat", [](engine::Material& m, int id, float v, float d) { LuaUtil::DOMatFloat(&m, id, v, d); })
        .Static("MatFloatGetter", [](engine::Material& m, int id) { return LuaUtil::MatFloatGetter(&m, id); })
        .Static("MatFloatSetter", [](engine::Material& m, int id, float v) { LuaUtil::MatFloatSetter(&m, id, v); })
        .Static("GetABVersion", &LuaUtil::GetABVersion)
        .Static("SetImageMaterial",
                [](engine::Handle<BX::UI::BXImage> image, bool grey) { LuaUtil::SetImageMaterial(image.Get(), grey); })
        .StaticProperty("defaultGreyMaterial", [] { return LuaUtil::defaultGreyMaterial().get(); })
        .StaticProperty("defaultSplitGreyMaterial", [] { return LuaUtil::defaultSplitGreyMaterial().get(); })
        .StaticProperty("defaultSplitGreyMaterialUV2", [] { return LuaUtil::defaultSplitGreyMaterialUV2().get(); });
}

}  // namespace

// The engine classes come first so that Component and engine::Image are known when
// RegisterComponentClasses names them as bases.
std::vector<lua::Registration> LuaClassRegistrations() {
    return {RegisterEngineClasses, RegisterComponentClasses, RegisterLuaUtil};
}

// The factories are registered even when there is no script host. In that case the class bindings
// are skipped without a message, so the host instance has to exist before this call if scripts are
// to see these classes.
void InstallLuaComponents() {
    RegisterLuaComponentTypes();
    if (BxLuaScriptMng* host = BxLuaScriptMng::Instance()) host->AddBindings(LuaClassRegistrations());
}

}  // namespace BxLuaComponentTypes
