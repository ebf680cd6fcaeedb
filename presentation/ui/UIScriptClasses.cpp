/*
 * Describes the UI classes to Lua through class builders. RegisterEngineUIAdditions supplies the
 * engine types that the other bindings take as arguments, and the Register functions below it bind
 * the project's own classes. UIScriptClasses pairs those functions with script names without
 * running them, and UIScriptClassRegistrations flattens everything into one ordered list. Order
 * matters, since a class named as a base or argument should be known before its users. Enums cross
 * as plain integers, and script callbacks are wrapped into std::function by Fn or by a local
 * lambda.
 */
#include "presentation/ui/UIScriptClasses.h"

#include <stdexcept>
#include <string>
#include <typeinfo>

#include "platform/engine/Camera.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/Image.h"
#include "platform/lua/ClassBuilder.h"
#include "platform/lua/LuaRef.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/LineRenderer.h"
#include "platform/ui/ScrollRect.h"
#include "presentation/ui/BXDropdownItem.h"
#include "presentation/ui/CenterOn.h"
#include "presentation/ui/Empty4Raycast.h"
#include "presentation/ui/Extention.h"
#include "presentation/ui/ToolUtil.h"
#include "presentation/ui/UIPanelUtility.h"
#include "presentation/ui/UITextTypeWriter.h"
#include "shell/components/LuaEngineObject.h"

namespace BX::Presentation {
namespace {

using engine::Component;

// Looks the class up by its C++ type, not its script name, so a type already bound elsewhere under
// another name also counts as present and is not bound twice.
template <class T>
bool Missing(lua::LuaState& s) {
    return s.FindClass(typeid(T)) == nullptr;
}

// An invalid Lua function becomes an empty std::function, not a wrapper that would fail when
// called, so a receiver's `if (callback)` test works. The lambda holds its own copy of the
// LuaFunction, so the callback can outlive the binding call that received it.
std::function<void()> Fn(const lua::LuaFunction& f) {
    if (!f.IsValid()) return {};
    return [f] { f.Invoke(); };
}

// Pointer data, or a Lua error for any other event data (the checked cast the scripts
// rely on).
const ui::PointerEventData& PointerData(const ui::BaseEventData& e) {
    // The pointer form of the cast gives null on a mismatch, which lets the throw below carry a
    // readable message. The result refers to the caller's object, so it is valid only as long as
    // that object is.
    if (const auto* p = dynamic_cast<const ui::PointerEventData*>(&e)) return *p;
    throw std::invalid_argument("invalid cast: the event data is not pointer event data");
}

}  // namespace

// Binds the engine types that have no class in this state yet, leaving existing bindings in place.
// BaseEventData comes first because the extension just after it and the PointerEventData base both
// build on it. The extension is applied unconditionally, so IsPointerGo is added even when the
// base class was bound elsewhere.
void RegisterEngineUIAdditions(lua::LuaState& s) {
    if (Missing<ui::BaseEventData>(s))
        lua::ClassBuilder<ui::BaseEventData>(s, "Engine.EventSystems.BaseEventData").Constructor<>();
    // The pointer helper as a method of every event data (its derived classes too).
    lua::ClassBuilder<ui::BaseEventData>(s, lua::kExtend)
        .Method("IsPointerGo",
                [](ui::BaseEventData& e, std::string name) { return Extention::IsPointerGo(PointerData(e), name); });
    // The position getter returns a copy: a script moves the pointer by assigning a whole vector,
    // not by changing a component of the one it read. The button is cast from an integer with no
    // range check.
    if (Missing<ui::PointerEventData>(s))
        lua::ClassBuilder<ui::PointerEventData>(s, "Engine.EventSystems.PointerEventData")
            .Base<ui::BaseEventData>()
            .Constructor<>()
            .Property("position", [](ui::PointerEventData& e) { return e.position; },
                      [](ui::PointerEventData& e, engine::Vector2 v) { e.position = v; })
            .Property("button", [](ui::PointerEventData& e) { return static_cast<int>(e.button); },
                      [](ui::PointerEventData& e, int b) { e.button = static_cast<ui::InputButton>(b); });
    // The event id crosses as an integer and is cast back unchecked, so scripts must pass a valid
    // EventTriggerType value.
    if (Missing<ui::EventTrigger::Entry>(s))
        lua::ClassBuilder<ui::EventTrigger::Entry>(s, "Engine.EventSystems.EventTrigger.Entry")
            .Constructor<>()
            .Property("eventID", [](ui::EventTrigger::Entry& e) { return static_cast<int>(e.eventID); },
                      [](ui::EventTrigger::Entry& e, int id) { e.eventID = static_cast<ui::EventTriggerType>(id); })
            // Adds a script function to the entry's callback list (made when it has none).
            .Method("AddListener", [](ui::EventTrigger::Entry& e, lua::LuaFunction f) {
                // The callback list is held by pointer and may be null on an entry, so it is
                // created before the first listener is added; later calls append to the same list.
                if (!e.callback) e.callback = std::make_shared<ui::EventTrigger::TriggerEvent>();
                // The listener keeps its own copy of the function. The script receives the address
                // of the event data being dispatched, not a copy, so it should not hold on to it
                // after the call.
                e.callback->AddListener([f](ui::BaseEventData& data) { f.Invoke(&data); });
            });
    // Bound with a base and no constructor or members of its own: enough for scripts to receive
    // such a component and pass it on to other bindings. LineRenderer, ScrollRect and Image below
    // follow the same pattern.
    if (Missing<ui::EventTrigger>(s)) lua::ClassBuilder<ui::EventTrigger>(s, "Engine.EventSystems.EventTrigger").Base<Component>();
    if (Missing<engine::CanvasGroup>(s))
        lua::ClassBuilder<engine::CanvasGroup>(s, "Engine.CanvasGroup")
            .Base<Component>()
            .Property("alpha", &engine::CanvasGroup::alpha, &engine::CanvasGroup::SetAlpha);
    // The size is bound as a direct member, so a script's write goes straight to the field.
    if (Missing<engine::Camera>(s))
        lua::ClassBuilder<engine::Camera>(s, "Engine.Camera")
            .Base<Component>()
            .Property("orthographicSize", &engine::Camera::orthographicSize);
    if (Missing<ui::LineRenderer>(s)) lua::ClassBuilder<ui::LineRenderer>(s, "Engine.LineRenderer").Base<Component>();
    if (Missing<ui::ScrollRect>(s)) lua::ClassBuilder<ui::ScrollRect>(s, "Engine.UI.ScrollRect").Base<Component>();
    if (Missing<engine::Image>(s)) lua::ClassBuilder<engine::Image>(s, "Engine.UI.Image").Base<Component>();
}

namespace {

// The lambdas take std::string because the C++ functions take string views: the parameter owns the
// text for the length of the call. Both results are returned as new strings.
void RegisterToolUtil(lua::LuaState& s) {
    lua::ClassBuilder<ToolUtil>(s, "ToolUtil")
        .Static("GetFirstPY", [](std::string str) { return ToolUtil::GetFirstPY(str); })
        .Static("StringToOrder", [](std::string data) { return ToolUtil::StringToOrder(data); });
}

// Functions with an optional callback are bound twice under one name, with and without the Lua
// function, so the number of script arguments selects the form. IsPointerGo goes through
// PointerData here too, so the static form rejects other event data exactly as the method on the
// event does.
void RegisterExtention(lua::LuaState& s) {
    using E = Extention;
    lua::ClassBuilder<Extention>(s, "Extention")
        .Static("AddEntry", &E::AddEntry)
        .Static("ClearEntry", &E::ClearEntry)
        .Static("IsPointerGo", [](const ui::BaseEventData& e, std::string name) { return E::IsPointerGo(PointerData(e), name); })
        .Static("GetPolygonColliderOffsetX", &E::GetPolygonColliderOffsetX)
        .Static("GetPolygonColliderAvgX", &E::GetPolygonColliderAvgX)
        .Static("GetPolygonColliderMaxY", &E::GetPolygonColliderMaxY)
        .Static("GetPolygonColliderOffset", &E::GetPolygonColliderOffset)
        .Static("SetColorGradient", &E::SetColorGradient)
        .Static("DoCanvasFade", [](engine::CanvasGroup& g, float a, float b, float d) { E::DoCanvasFade(g, a, b, d); })
        .Static("DoCanvasFade", [](engine::CanvasGroup& g, float a, float b, float d, lua::LuaFunction f) {
            // An invalid function arrives as an empty callback, which is still the five-argument
            // call and not the shorter overload.
            E::DoCanvasFade(g, a, b, d, Fn(f));
        })
        .Static("DoJumpScene", [](engine::Camera& c, engine::Vector2 o, float d, bool r) { E::DoJumpScene(c, o, d, r); })
        .Static("DoJumpScene", [](engine::Camera& c, engine::Vector2 o, float d, bool r, lua::LuaFunction f) {
            E::DoJumpScene(c, o, d, r, Fn(f));
        })
        .Static("DoCameraSize", [](engine::Camera& c, float a, float b, float d) { E::DoCameraSize(c, a, b, d); })
        .Static("DoCameraSize", [](engine::Camera& c, float a, float b, float d, lua::LuaFunction f) {
            E::DoCameraSize(c, a, b, d, Fn(f));
        })
        .Static("DoBounceMove", &E::DoBounceMove);
}

// Effects are integers on the script side and are cast unchecked. PlayEffect's default branch
// handles unknown values: PlayEffect(99, f) animates nothing and calls f at once. The origin and
// its flag are not exposed, so a script that wants another rectangle animated should set
// animRectTransform before the first effect plays.
void RegisterPanelUtility(lua::LuaState& s) {
    lua::ClassBuilder<UIPanelUtility>(s, "UIPanelUtility")
        .Base<Component>()
        .Method("ShowEnablePanelEffect", [](UIPanelUtility& p) { p.ShowEnablePanelEffect({}); })
        .Method("ShowEnablePanelEffect", [](UIPanelUtility& p, lua::LuaFunction f) { p.ShowEnablePanelEffect(Fn(f)); })
        .Method("ShowDisablePanelEffect", [](UIPanelUtility& p) { p.ShowDisablePanelEffect({}); })
        .Method("ShowDisablePanelEffect", [](UIPanelUtility& p, lua::LuaFunction f) { p.ShowDisablePanelEffect(Fn(f)); })
        .Method("PlayEffect", [](UIPanelUtility& p, int e) { p.PlayEffect(static_cast<EffectType>(e), {}); })
        .Method("PlayEffect",
                [](UIPanelUtility& p, int e, lua::LuaFunction f) { p.PlayEffect(static_cast<EffectType>(e), Fn(f)); })
        .Property("OnEnableEffect", [](UIPanelUtility& p) { return static_cast<int>(p.OnEnableEffect); },
                  [](UIPanelUtility& p, int e) { p.OnEnableEffect = static_cast<EffectType>(e); })
        .Property("OnDisableEffect", [](UIPanelUtility& p) { return static_cast<int>(p.OnDisableEffect); },
                  [](UIPanelUtility& p, int e) { p.OnDisableEffect = static_cast<EffectType>(e); })
        .Property("animRectTransform", [](UIPanelUtility& p) { return p.animRectTransform.Get(); },
                  [](UIPanelUtility& p, engine::RectTransform* r) { p.animRectTransform = r; })
        .Property("delta", &UIPanelUtility::delta)
        .Property("time", &UIPanelUtility::time);
}

void RegisterCenterOn(lua::LuaState& s) {
    using UITools::CenterOn;
    lua::ClassBuilder<CenterOn>(s, "UITools.CenterOn")
        .Base<Component>()
        .Method("InitPageArray", [](CenterOn& c, lua::LuaFunction f) {
            // The lambda is converted to OnPageChanged explicitly because a lambda and nullptr
            // have no common type for the conditional. An invalid function therefore passes an
            // empty callback, while a valid one receives the page as an integer.
            c.InitPageArray(f.IsValid() ? CenterOn::OnPageChanged([f](int page) { f.Invoke(page); }) : nullptr);
        })
        .Method("OnBeginDrag", [](CenterOn& c, ui::PointerEventData& e) { c.OnBeginDrag(e); })
        .Method("OnEndDrag", [](CenterOn& c, ui::PointerEventData& e) { c.OnEndDrag(e); })
        .Property("CurrentPage", &CenterOn::CurrentPage)
        .Property("ScrollRect", [](CenterOn& c) { return c.ScrollRect.Get(); })
        .Property("scrollSpeed", &CenterOn::scrollSpeed);
}

// DisplayCallback is in effect write-only: reading it yields false whether or not one is set, and
// assigning an invalid function clears it. Speed reads currentPause but writes through SetSpeed,
// so keep that setter in the path instead of binding the field directly. CurrentTextHeight and
// CurrentText have getters only.
void RegisterTypeWriter(lua::LuaState& s) {
    using UI::UITextTypeWriter;
    lua::ClassBuilder<UITextTypeWriter>(s, "Engine.UI.UITextTypeWriter")
        .Base<Component>()
        .Method("StartPlay", [](UITextTypeWriter& t, std::string text) { t.StartPlay(std::move(text)); })
        .Method("FinishDisplay", &UITextTypeWriter::FinishDisplay)
        .Method("ForceFinish", &UITextTypeWriter::ForceFinish)
        .Method("IsDisplayFinished", &UITextTypeWriter::IsDisplayFinished)
        .Method("SpeedUpDisplay", &UITextTypeWriter::SpeedUpDisplay)
        .Method("SetInfoBg", [](UITextTypeWriter& t, engine::Image* bg, bool variable) { t.SetInfoBg(bg, variable); })
        .Property("pause", &UITextTypeWriter::pause)
        .Property("DisplayCallback", [](UITextTypeWriter&) { return false; },
                  [](UITextTypeWriter& t, lua::LuaFunction f) { t.DisplayCallback = Fn(f); })
        .Property("CurrentTextHeight", [](UITextTypeWriter& t) { return t.CurrentTextHeight; })
        .Property("CurrentText", [](UITextTypeWriter& t) { return t.CurrentText(); })
        .Property("Speed", [](UITextTypeWriter& t) { return t.currentPause; },
                  [](UITextTypeWriter& t, float v) { t.SetSpeed(v); });
}

// Binds the base that Empty4RaycastWithClick names, so it has to run before that class is
// registered.
void RegisterRaycastOnly(lua::LuaState& s) {
    lua::ClassBuilder<UI::Empty4RaycastOnly>(s, "Engine.UI.Empty4RaycastOnly").Base<Component>();
}

// Exposes the pointer handlers as ordinary methods, so a script can forward an event to the
// component by hand. The calls stay virtual, so an override in a derived C++ class is the one that
// runs.
void RegisterRaycastWithClick(lua::LuaState& s) {
    using UI::Empty4RaycastWithClick;
    lua::ClassBuilder<Empty4RaycastWithClick>(s, "Engine.UI.Empty4RaycastWithClick")
        .Base<UI::Empty4RaycastOnly>()
        .Method("OnPointerClick", [](Empty4RaycastWithClick& c, ui::PointerEventData& e) { c.OnPointerClick(e); })
        .Method("OnPointerUp", [](Empty4RaycastWithClick& c, ui::PointerEventData& e) { c.OnPointerUp(e); })
        .Method("OnPointerDown", [](Empty4RaycastWithClick& c, ui::PointerEventData& e) { c.OnPointerDown(e); })
        .Method("OnPointerEnter", [](Empty4RaycastWithClick& c, ui::PointerEventData& e) { c.OnPointerEnter(e); })
        .Method("OnPointerExit", [](Empty4RaycastWithClick& c, ui::PointerEventData& e) { c.OnPointerExit(e); })
        .Property("buttonEffect", &Empty4RaycastWithClick::buttonEffect)
        .Property("clickCooldown", &Empty4RaycastWithClick::clickCooldown);
}

void RegisterDropdownItem(lua::LuaState& s) {
    using UI::BXDropdownItem;
    lua::ClassBuilder<BXDropdownItem>(s, "Engine.UI.BXDropdownItem")
        .Base<Component>()
        .Method("SetData",
                [](BXDropdownItem& i, int idx, bool header, LuaEngineObject dropdown) {
                    // Casts sideways from the wrapped engine object to the dropdown interface. A
                    // null object, or one that does not implement IDropdown, gives null, and
                    // SetData is then called with that null.
                    i.SetData(idx, header, dynamic_cast<UI::IDropdown*>(dropdown.object));
                })
        .Method("OnPointerEnter", [](BXDropdownItem& i, ui::PointerEventData& e) { i.OnPointerEnter(e); })
        .Method("OnPointerClick", [](BXDropdownItem& i, ui::PointerEventData& e) { i.OnPointerClick(e); })
        .Method("OnCancel", [](BXDropdownItem& i, ui::BaseEventData& e) { i.OnCancel(e); });
}

}  // namespace

// Pairs script names with functions that have not run yet; each name equals the one its function
// gives the class builder, so change both together. Empty4RaycastOnly stands before
// Empty4RaycastWithClick because the second uses it as its base.
std::vector<lua::BindEntry> UIScriptClasses() {
    return {
        {"ToolUtil", RegisterToolUtil},
        {"UIPanelUtility", RegisterPanelUtility},
        {"UITools.CenterOn", RegisterCenterOn},
        {"Engine.UI.Empty4RaycastOnly", RegisterRaycastOnly},
        {"Engine.UI.Empty4RaycastWithClick", RegisterRaycastWithClick},
        {"Engine.UI.BXDropdownItem", RegisterDropdownItem},
        {"Engine.UI.UITextTypeWriter", RegisterTypeWriter},
    };
}

// Extention is not in the program's list: it stays out of the scripts' reach in the
// application; tests and tools that want it register it here.
std::vector<lua::Registration> UIScriptClassRegistrations() {
    // The engine types go first: the Extention bindings take CanvasGroup and Camera, and later
    // entries take pointer event data and images.
    std::vector<lua::Registration> out = {RegisterEngineUIAdditions, RegisterExtention};
    // The temporary list lives until the loop ends, so moving the functions out of it is valid.
    // The names are dropped here, leaving just the functions in their listed order.
    for (lua::BindEntry& e : UIScriptClasses()) out.push_back(std::move(e.registration));
    return out;
}

}  // namespace BX::Presentation
