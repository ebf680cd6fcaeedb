#pragma once
// Headless UI widgets: components that keep what a screen would show, so code and tests
// can read it. A panel is a plain scene object shown and hidden by its active flag.
// Main thread only.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/SceneObject.h"

namespace engine {

// A one-line or multi-line text label. The layout settings are what the UI layer
// measures its preferred size by (platform/ui/TextLayout.h).
class Text : public Component {
public:
    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }

    float fontSize = 14;
    float lineSpacing = 1;  // line height in font sizes
    bool wordWrap = true;   // lines wrap at the rectangle's width
    bool raycastTarget = true;

private:
    std::string text_;
};

// A value between minValue and maxValue (0..1 by default); every write is clamped.
class Slider : public Component {
public:
    float value() const { return value_; }
    void SetValue(float v);
    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    void SetRange(float min, float max);

private:
    float min_ = 0, max_ = 1, value_ = 0;
};

// An event: handlers run in the order they were added, with the event's arguments.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    void AddListener(Handler h) {
        if (h) handlers_.push_back(std::move(h));
    }
    void RemoveAllListeners() { handlers_.clear(); }
    size_t ListenerCount() const { return handlers_.size(); }
    // A handler may change the listeners; the call reaches the ones present when it began.
    void Invoke(Args... args) {
        auto copy = handlers_;
        for (auto& h : copy) h(args...);
    }

private:
    std::vector<Handler> handlers_;
};

// A click event: no arguments.
using ClickEvent = Event<>;

// A button: Click() is what a press does (only when the button is active and enabled).
class Button : public Component {
public:
    ClickEvent onClick;
    bool interactable = true;
    // Returns whether the press reached the handlers.
    bool Click() {
        if (!interactable || !isActiveAndEnabled()) return false;
        onClick.Invoke();
        return true;
    }
};

// An editable text field.
class InputField : public Component {
public:
    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }

private:
    std::string text_;
};

}  // namespace engine
