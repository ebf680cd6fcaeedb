/*
 * Delivers a named message to one object's components in two passes. SendMessage first collects
 * the MessageReceiver components as handles in Targets and calls those still alive, then turns the
 * value into text with MessageText and hands it to the object's own text handlers. Both passes add
 * to one count, which decides whether a missing receiver is logged.
 */
#include "platform/engine/MethodMessage.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/engine/Log.h"

namespace engine {
namespace {

template <class T>
bool Number(const std::any& value, std::string& text) {
    // any_cast matches the exact type only, so a short or an unsigned value fits none of the types
    // MessageText tries and has no text form.
    const T* v = std::any_cast<T>(&value);
    if (!v) return false;
    std::array<char, 32> buf;
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), *v);
    if (ec != std::errc()) return false;
    text.assign(buf.data(), end);
    return true;
}

// The receivers of one message, by handle: a few inline, more on the heap (rare).
class Targets {
public:
    void Add(Component* c) {
        if (count_ < inline_.size())
            inline_[count_] = c;
        else
            more_.emplace_back(c);
        ++count_;
    }
    size_t size() const { return count_; }
    // Indices continue from the inline slots into the heap: receiver 9 is more_[1].
    Component* Get(size_t i) const { return i < inline_.size() ? inline_[i].Get() : more_[i - inline_.size()].Get(); }

private:
    std::array<Handle<Component>, 8> inline_;
    std::vector<Handle<Component>> more_;
    size_t count_ = 0;
};

}  // namespace

bool MessageText(const std::any& value, std::string& text) {
    if (!value.has_value()) {
        text.clear();
        return true;
    }
    if (const auto* s = std::any_cast<std::string>(&value)) {
        text = *s;
        return true;
    }
    if (const auto* s = std::any_cast<const char*>(&value)) {
        // A null pointer counts as empty text, since assigning it to a string would be undefined.
        text = *s ? *s : "";
        return true;
    }
    return Number<int>(value, text) || Number<int64_t>(value, text) || Number<float>(value, text) ||
           Number<double>(value, text);
}

int SendMessage(SceneObject& object, std::string_view name, const std::any& value, SendMessageOptions options) {
    // Receivers are collected before any of them runs, because one that adds or removes components
    // would disturb a walk over components().
    Targets receivers;
    for (const auto& c : object.components())
        if (!c->destroying() && dynamic_cast<MessageReceiver*>(c.get())) receivers.Add(c.get());
    int delivered = 0;
    for (size_t i = 0; i < receivers.size(); ++i) {
        Component* c = receivers.Get(i);
        if (!c || c->destroying()) continue;
        try {
            if (dynamic_cast<MessageReceiver*>(c)->ReceiveMessage(name, value)) ++delivered;
        } catch (const std::exception& e) {
            // A receiver that throws still had the method, so it counts and does not cause the "no
            // receiver" error.
            ++delivered;
            Log::Error(std::string("Exception in message handler ") + std::string(name) + ": " + e.what());
        }
    }
    std::string text;
    if (MessageText(value, text)) delivered += object.SendMessage(name, text);
    if (delivered == 0 && options == SendMessageOptions::RequireReceiver)
        Log::Error("Message \"" + std::string(name) + "\" to \"" + object.name() + "\" has no receiver");
    return delivered;
}

}  // namespace engine
