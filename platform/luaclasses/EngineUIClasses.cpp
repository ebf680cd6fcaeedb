/*
 * Describes the UI components, event objects and pointer records to Lua by handing each C++ type
 * to a ClassBuilder under a dotted script name. Three functions do the work, for events, graphics
 * and controls, and EngineUIBindList returns them in that order for the caller to run on a
 * LuaState. Fields and methods that need no adapting are bound by member pointer; lambdas step in
 * where a value is converted, moved or wrapped, such as enums that cross as ints. A class whose
 * base is also described here comes after that base, while Component is only named as a base and
 * is registered elsewhere.
 */
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Canvas.h"
#include "platform/engine/Image.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/UI.h"
#include "platform/lua/ClassBuilder.h"
#include "platform/luaclasses/EngineClasses.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventData.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LineRenderer.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Toggle.h"

namespace lua {
namespace {

using engine::Component;

// Listeners are C++ lambdas that capture the LuaFunction by copy, so the event keeps its own
// handle to the script function and the script need not hold on to it.
void RegisterEvents(LuaState& s) {
    // A UI event: script functions are added as listeners (and stay until removed).
    using engine::ClickEvent;
    ClassBuilder<ClickEvent>(s, "Engine.ClickEvent")
        .Method("AddListener",
                [](ClickEvent& e, LuaFunction f) {
                    // An invalid function handle is dropped without an error: nothing is added and
                    // listenerCount stays as it was.
                    if (f.IsValid()) e.AddListener([f] { f.Invoke(); });
                })
        .Method("RemoveAllListeners", &ClickEvent::RemoveAllListeners)
        .Method("Invoke", [](ClickEvent& e) { e.Invoke(); })
        .Property("listenerCount", [](ClickEvent& e) { return static_cast<int>(e.ListenerCount()); });
    using BoolEvent = engine::Event<bool>;
    // Same shape as the click event, but Invoke takes a bool and passes it to every listener as
    // its argument.
    ClassBuilder<BoolEvent>(s, "Engine.BoolEvent")
        .Method("AddListener",
                [](BoolEvent& e, LuaFunction f) {
                    if (f.IsValid()) e.AddListener([f](bool v) { f.Invoke(v); });
                })
        .Method("RemoveAllListeners", &BoolEvent::RemoveAllListeners)
        .Method("Invoke", [](BoolEvent& e, bool v) { e.Invoke(v); })
        .Property("listenerCount", [](BoolEvent& e) { return static_cast<int>(e.ListenerCount()); });

    ClassBuilder<ui::BaseEventData>(s, "Engine.EventSystems.BaseEventData")
        .Constructor<>()
        .Property("used", &ui::BaseEventData::used)
        .Method("Use", &ui::BaseEventData::Use);
    using ui::PointerEventData;
    // The two vectors a script may write have a getter and a setter; pressPosition, pointerEnter
    // and pointerPress have a getter only, so scripts read them and cannot assign them. The last
    // two are handles in C++, and scripts get what Get() returns. The button crosses as its enum
    // number in both directions.
    ClassBuilder<PointerEventData>(s, "Engine.EventSystems.PointerEventData")
        .Base<ui::BaseEventData>()
        .Constructor<>()
        .Property("position", [](PointerEventData& e) { return e.position; },
                  [](PointerEventData& e, engine::Vector2 v) { e.position = v; })
        .Property("delta", [](PointerEventData& e) { return e.delta; },
                  [](PointerEventData& e, engine::Vector2 v) { e.delta = v; })
        .Property("pressPosition", [](PointerEventData& e) { return e.pressPosition; })
        .Property("pointerId", &PointerEventData::pointerId)
        .Property("button", [](PointerEventData& e) { return static_cast<int>(e.button); },
                  [](PointerEventData& e, int b) { e.button = static_cast<ui::InputButton>(b); })
        .Property("clickCount", &PointerEventData::clickCount)
        .Property("dragging", &PointerEventData::dragging)
        .Property("pointerEnter", [](PointerEventData& e) { return e.pointerEnter.Get(); })
        .Property("pointerPress", [](PointerEventData& e) { return e.pointerPress.Get(); });
    using Entry = ui::EventTrigger::Entry;
    // Pairs an event id, seen by scripts as the number of the EventTriggerType value, with the
    // callbacks to run for it.
    ClassBuilder<Entry>(s, "Engine.EventSystems.EventTrigger.Entry")
        .Constructor<>()
        .Property("eventID", [](Entry& e) { return static_cast<int>(e.eventID); },
                  [](Entry& e, int id) { e.eventID = static_cast<ui::EventTriggerType>(id); })
        // Adds a script function to the entry's callback list (made when it has none).
        .Method("AddListener", [](Entry& e, LuaFunction f) {
            // The list is made before the function is checked, so an invalid function adds no
            // listener but still leaves the entry with an empty list instead of a null one.
            if (!e.callback) e.callback = std::make_shared<ui::EventTrigger::TriggerEvent>();
            // The script gets a pointer to the very record the event was invoked with. That record
            // belongs to the invoker, so a script should use it during the call and not keep it.
            if (f.IsValid()) e.callback->AddListener([f](ui::BaseEventData& data) { f.Invoke(&data); });
        });
    ClassBuilder<ui::EventTrigger>(s, "Engine.EventSystems.EventTrigger")
        .Base<Component>()
        .Property("count", [](ui::EventTrigger& t) { return static_cast<int>(t.triggers.size()); });
}

// Where the engine offers a setter, as with SetText, SetFillAmount, SetMaterial or the
// RectTransform functions, script writes go through it, so whatever it does beyond storing the
// value also happens for scripts. A new property with such a setter should be bound the same way,
// not by its field.
void RegisterGraphics(LuaState& s) {
    using engine::Text;
    ClassBuilder<Text>(s, "Engine.UI.Text")
        .Base<Component>()
        .Property("text", &Text::text, [](Text& t, std::string v) { t.SetText(std::move(v)); })
        .Property("fontSize", &Text::fontSize)
        .Property("raycastTarget", &Text::raycastTarget);
    using engine::Image;
    // Sprite and material are shared pointers, so an image given one becomes a co-owner and keeps
    // it alive after the script lets go. The type crosses as its enum number.
    ClassBuilder<Image>(s, "Engine.UI.Image")
        .Base<Component>()
        .Property("sprite", [](Image& i) { return i.sprite; }, [](Image& i, std::shared_ptr<engine::Sprite> sp) { i.sprite = std::move(sp); })
        .Property("color", &Image::color)
        .Property("raycastTarget", &Image::raycastTarget)
        .Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount)
        .Property("type", [](Image& i) { return static_cast<int>(i.type); },
                  [](Image& i, int t) { i.type = static_cast<Image::Type>(t); })
        .Property("material", [](Image& i) { return i.material(); },
                  [](Image& i, std::shared_ptr<engine::Material> m) { i.SetMaterial(std::move(m)); });
    using engine::RawImage;
    // The texture is moved into the field, which makes the component a co-owner of it; there is no
    // setter function to go through here.
    ClassBuilder<RawImage>(s, "Engine.UI.RawImage")
        .Base<Component>()
        .Property("texture", [](RawImage& i) { return i.texture; },
                  [](RawImage& i, std::shared_ptr<engine::Texture> t) { i.texture = std::move(t); })
        .Property("uvRect", &RawImage::uvRect)
        .Property("color", &RawImage::color)
        .Property("raycastTarget", &RawImage::raycastTarget);
    using ui::Graphic;
    ClassBuilder<Graphic>(s, "Engine.UI.Graphic")
        .Base<Component>()
        .Property("color", [](Graphic& g) { return g.color; },
                  [](Graphic& g, engine::Color c) {
                      // Writing the field alone tells nobody about the change, so the setter
                      // stores the colour first and then marks the vertices dirty. Without the
                      // second step a script would have to call SetVerticesDirty itself after
                      // every colour change.
                      g.color = c;
                      g.SetVerticesDirty();
                  })
        .Property("raycastTarget", &Graphic::raycastTarget)
        .Property("rectTransform", &Graphic::rectTransform)
        .Method("SetVerticesDirty", &Graphic::SetVerticesDirty);
    using engine::RectTransform;
    // The layout inputs are written through their Set functions. The size comes last and is bound
    // without a setter: scripts change it by way of sizeDelta and the anchors.
    ClassBuilder<RectTransform>(s, "Engine.RectTransform")
        .Base<Component>()
        .Property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition)
        .Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta)
        .Property("anchorMin", &RectTransform::anchorMin, &RectTransform::SetAnchorMin)
        .Property("anchorMax", &RectTransform::anchorMax, &RectTransform::SetAnchorMax)
        .Property("pivot", &RectTransform::pivot, &RectTransform::SetPivot)
        .Property("size", &RectTransform::size);
    using engine::CanvasGroup;
    ClassBuilder<CanvasGroup>(s, "Engine.CanvasGroup")
        .Base<Component>()
        .Property("alpha", &CanvasGroup::alpha, &CanvasGroup::SetAlpha)
        .Property("interactable", &CanvasGroup::interactable)
        .Property("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    // Adds no members of its own; scripts can hold and pass a line renderer and use what Component
    // offers.
    ClassBuilder<ui::LineRenderer>(s, "Engine.LineRenderer").Base<Component>();
}

// Events of a control are returned by address, so a script that adds a listener reaches the
// control's own event; a getter returning by value would hand out a detached copy whose listeners
// never fire.
void RegisterControls(LuaState& s) {
    using ui::Selectable;
    ClassBuilder<Selectable>(s, "Engine.UI.Selectable")
        .Base<Component>()
        .Property("interactable", &Selectable::interactable)
        .Method("IsInteractable", &Selectable::IsInteractable);
    using engine::Button;
    // onClick has no setter: scripts add and remove listeners on the event but cannot replace it.
    ClassBuilder<Button>(s, "Engine.UI.Button")
        .Base<Component>()
        .Property("onClick", [](Button& b) { return &b.onClick; })
        .Property("interactable", &Button::interactable)
        .Method("Click", &Button::Click);
    // Two button types meet here: the unqualified Button is engine::Button, through the using line
    // above, and ui::Button is the class derived from it. The derived one needs its own script
    // name and gets onClick and Click through its base.
    ClassBuilder<ui::Button>(s, "Engine.UI.PointerButton").Base<Button>().Method("Press", &ui::Button::Press);
    using ui::Toggle;
    // Names Selectable as its base, so interactable and IsInteractable are not repeated. Assigning
    // isOn runs SetIsOn; SetIsOnWithoutNotify is bound separately as the other way to change the
    // state.
    ClassBuilder<Toggle>(s, "Engine.UI.Toggle")
        .Base<Selectable>()
        .Property("isOn", &Toggle::isOn, &Toggle::SetIsOn)
        .Property("onValueChanged", [](Toggle& t) { return &t.onValueChanged; })
        .Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify);
    using engine::Slider;
    // Assigning value runs SetValue, and SetRange sets both limits in one call.
    ClassBuilder<Slider>(s, "Engine.UI.Slider")
        .Base<Component>()
        .Property("value", &Slider::value, &Slider::SetValue)
        .Property("minValue", &Slider::minValue)
        .Property("maxValue", &Slider::maxValue)
        .Method("SetRange", &Slider::SetRange);
    using engine::InputField;
    ClassBuilder<InputField>(s, "Engine.UI.InputField")
        .Base<Component>()
        .Property("text", &InputField::text, [](InputField& f, std::string v) { f.SetText(std::move(v)); });
    using ui::ScrollRect;
    // The content field is a handle: reading unwraps it with Get(), writing assigns a plain
    // pointer to it. normalizedPosition carries both axes in one Vector2, while the horizontal and
    // vertical variants set one axis each.
    ClassBuilder<ScrollRect>(s, "Engine.UI.ScrollRect")
        .Base<Component>()
        .Property("content", [](ScrollRect& r) { return r.content.Get(); },
                  [](ScrollRect& r, engine::RectTransform* c) { r.content = c; })
        .Property("horizontal", &ScrollRect::horizontal)
        .Property("vertical", &ScrollRect::vertical)
        .Property("normalizedPosition", &ScrollRect::normalizedPosition,
                  [](ScrollRect& r, engine::Vector2 v) { r.SetNormalizedPosition(v); })
        .Property("horizontalNormalizedPosition", &ScrollRect::horizontalNormalizedPosition,
                  &ScrollRect::SetHorizontalNormalizedPosition)
        .Property("verticalNormalizedPosition", &ScrollRect::verticalNormalizedPosition,
                  &ScrollRect::SetVerticalNormalizedPosition)
        .Method("StopMovement", &ScrollRect::StopMovement);
}

}  // namespace

// Only lists the functions; nothing is bound until the caller runs each of them. A new group has
// to be added here as well, or its classes never reach the scripts.
std::vector<Registration> EngineUIBindList() { return {RegisterEvents, RegisterGraphics, RegisterControls}; }

}  // namespace lua
