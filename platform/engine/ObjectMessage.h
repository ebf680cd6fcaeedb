#pragma once
// Object messages: what the engine tells the components of one scene object about
// physics contacts, animator passes, visibility, hierarchy changes, particle hits, joint
// breaks and animation events. Headless, nothing raises them by itself: the host (or a
// test) builds the record and calls SendObjectMessage. A component receives them by also
// deriving from ObjectMessageReceiver. Main thread only.
#include <cstdint>
#include <string>
#include <variant>

#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"
#include "platform/engine/SceneObject.h"

namespace engine {

// Colliders: headless markers an object carries to take part in contacts.
class Collider : public Component {};
class Collider2D : public Component {};

// A 3-D contact: the other collider and its object, the relative velocity and the first
// contact point.
struct Collision {
    Handle<Collider> collider;
    Handle<SceneObject> sceneObject;
    Vector3 relativeVelocity;
    Vector3 point;
};

struct Collision2D {
    Handle<Collider2D> collider;
    Handle<SceneObject> sceneObject;
    Vector2 relativeVelocity;
    Vector2 point;
};

// The object's character controller ran into a collider while moving.
struct ControllerColliderHit {
    Handle<Collider> collider;
    Handle<SceneObject> sceneObject;
    Vector3 point;
    Vector3 normal;
    Vector3 moveDirection;
    float moveLength = 0;
};

// An event placed on an animation clip: the receiving method's name and its parameters.
struct AnimationEvent {
    std::string functionName;
    std::string stringParameter;
    float floatParameter = 0;
    int intParameter = 0;
    float time = 0;
};

enum class ObjectMessageId : uint8_t {
    CollisionEnter,
    CollisionEnter2D,
    CollisionStay,
    CollisionStay2D,
    CollisionExit,
    CollisionExit2D,
    ControllerColliderHit,
    TriggerEnter,
    TriggerEnter2D,
    TriggerExit,
    TriggerExit2D,
    TriggerStay,
    TriggerStay2D,
    AnimatorIK,        // layer index
    AnimatorMove,
    BecameInvisible,
    BecameVisible,
    TransformChildrenChanged,
    TransformParentChanged,
    ParticleCollision,  // the other scene object
    JointBreak,         // break force
    AnimationEvent,
};

// One message and its value. Records are passed by address: they live for the call.
struct ObjectMessage {
    using Value = std::variant<std::monostate, int, float, const Collision*, const Collision2D*,
                               const ControllerColliderHit*, Handle<Collider>, Handle<Collider2D>,
                               Handle<SceneObject>, const AnimationEvent*>;
    ObjectMessageId id;
    Value value;
};

class ObjectMessageReceiver {
public:
    virtual ~ObjectMessageReceiver() = default;
    virtual void OnObjectMessage(const ObjectMessage& message) = 0;
};

// Delivers the message to every receiving component of the object that is not being
// destroyed, in component order (enabled or not, as the engine does for contacts).
// Components added or removed by a receiver take effect from the next message.
// Returns how many received it; exceptions thrown by receivers are logged and contained.
int SendObjectMessage(SceneObject& object, const ObjectMessage& message);

// An animation event for the object's components: ObjectMessageId::AnimationEvent.
int SendAnimationEvent(SceneObject& object, const AnimationEvent& event);

}  // namespace engine
