#include "platform/engine/ObjectMessage.h"

#include <exception>
#include <vector>

#include "platform/engine/Log.h"

namespace engine {

int SendObjectMessage(SceneObject& object, const ObjectMessage& message) {
    // Receivers are gathered first (a small fixed buffer covers the usual object), so a
    // receiver that adds or destroys components does not disturb the walk.
    constexpr size_t kInline = 8;
    Handle<Component> inlineTargets[kInline];
    std::vector<Handle<Component>> more;
    size_t count = 0;
    for (const auto& c : object.components()) {
        if (c->destroying() || !dynamic_cast<ObjectMessageReceiver*>(c.get())) continue;
        if (count < kInline)
            inlineTargets[count] = Handle<Component>(c.get());
        else
            more.emplace_back(c.get());
        ++count;
    }
    int delivered = 0;
    for (size_t i = 0; i < count; ++i) {
        Component* c = (i < kInline ? inlineTargets[i] : more[i - kInline]).Get();
        if (!c || c->destroying()) continue;
        ++delivered;
        try {
            dynamic_cast<ObjectMessageReceiver*>(c)->OnObjectMessage(message);
        } catch (const std::exception& e) {
            Log::Error(std::string("Exception in an object message handler: ") + e.what());
        } catch (...) {
            Log::Error("Exception in an object message handler");
        }
    }
    return delivered;
}

int SendAnimationEvent(SceneObject& object, const AnimationEvent& event) {
    return SendObjectMessage(object, ObjectMessage{ObjectMessageId::AnimationEvent, &event});
}

}  // namespace engine
