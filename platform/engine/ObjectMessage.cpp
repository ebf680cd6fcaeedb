#include "platform/engine/ObjectMessage.h"

#include <exception>
#include <vector>

#include "platform/engine/Log.h"

namespace engine {

int SendObjectMessage(SceneObject& object, const ObjectMessage& message) {
    // Receivers are gathered first (a small fixed buffer covers the usual object), so a
    // receiver that adds or destroys components does not disturb the walk; the handle
    // tells whether a gathered receiver is still alive when its turn comes.
    struct Target {
        Handle<Component> handle;
        ObjectMessageReceiver* receiver;
    };
    constexpr size_t kInline = 8;
    Target inlineTargets[kInline];
    std::vector<Target> more;
    size_t count = 0;
    for (const auto& c : object.components()) {
        if (c->destroying()) continue;
        auto* receiver = dynamic_cast<ObjectMessageReceiver*>(c.get());
        if (!receiver) continue;
        Target t{Handle<Component>(c.get()), receiver};
        if (count < kInline)
            inlineTargets[count] = t;
        else
            more.push_back(t);
        ++count;
    }
    int delivered = 0;
    for (size_t i = 0; i < count; ++i) {
        const Target& t = i < kInline ? inlineTargets[i] : more[i - kInline];
        Component* c = t.handle.Get();
        if (!c || c->destroying()) continue;
        ++delivered;
        try {
            t.receiver->OnObjectMessage(message);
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
