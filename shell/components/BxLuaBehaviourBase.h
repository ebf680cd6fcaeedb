#pragma once
// Creates and owns one instance of a Lua class and forwards the engine's messages to the
// instance's same-named methods, one kept function per message. Not visible to scripts.
// Main thread only.
#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/engine/ObjectMessage.h"
#include "shell/components/BxLuaTable.h"

class BxLuaBehaviourBase {
public:
    // The engine messages, in declaration order; each forwards to the method named below.
    enum Message : int {
        AWAKE,
        LATE_UPDATE,
        FIXED_UPDATE,
        ON_ANIMATOR_IK,
        ON_ANIMATOR_MOVE,
        ON_APPLICATION_FOCUS,
        ON_APPLICATION_PAUSE,
        ON_APPLICATION_QUIT,
        ON_BECAME_INVISIBLE,
        ON_BECAME_VISIBLE,
        ON_COLLISION_ENTER,
        ON_COLLISION_ENTER_2D,
        ON_COLLISION_EXIT,
        ON_COLLISION_EXIT_2D,
        ON_COLLISION_STAY,
        ON_COLLISION_STAY_2D,
        ON_CONTROLLER_COLLIDER_HIT,
        ON_DESTROY,
        ON_DISABLE,
        ON_ENABLE,
        ON_JOINT_BREAK,
        ON_PARTICLE_COLLISION,
        ON_TRANSFORM_CHILDREN_CHANGED,
        ON_TRANSFORM_PARENT_CHANGED,
        ON_TRIGGER_ENTER,
        ON_TRIGGER_ENTER_2D,
        ON_TRIGGER_EXIT,
        ON_TRIGGER_EXIT_2D,
        ON_TRIGGER_STAY,
        ON_TRIGGER_STAY_2D,
        START,
        UPDATE,
        kMessageCount
    };
    // The Lua method name of each message.
    static const std::array<const char*, kMessageCount> kMethodNames;

    BxLuaBehaviourBase() = default;
    BxLuaBehaviourBase(const BxLuaBehaviourBase&) = delete;
    BxLuaBehaviourBase& operator=(const BxLuaBehaviourBase&) = delete;

    // Resolves the class by its dotted name from the globals and makes the instance
    // through its "Instance" (preferred) or "new". False when the class, its maker or the
    // instance is missing; a wrong kind or an error inside the maker is also logged, as
    // the error's text, "\nClassName: " and the name.
    bool CreateClassInstance(std::string_view className);
    void DestroyClassInstance();

    BxLuaTable* GetChunkHolder() const { return m_cLuaTableOpt.get(); }
    lua::LuaTable GetChunk() const { return m_cLuaTableOpt ? m_cLuaTableOpt->GetChunk() : lua::LuaTable(); }

    template <class T>
    void SetData(std::string_view name, const T& value) {
        if (m_cLuaTableOpt) m_cLuaTableOpt->SetData(name, value);
    }
    template <class T>
    void SetData(int index, const T& value) {
        if (m_cLuaTableOpt) m_cLuaTableOpt->SetData(index, value);
    }
    BX::ScriptValue GetData(std::string_view name) const {
        return m_cLuaTableOpt ? m_cLuaTableOpt->GetData(name) : BX::ScriptValue();
    }
    BX::ScriptValue GetData(int index) const {
        return m_cLuaTableOpt ? m_cLuaTableOpt->GetData(index) : BX::ScriptValue();
    }
    template <class... A>
    BX::ScriptValue CallMethod(BxLuaFunctionCache& cache, std::string_view name, const A&... args) {
        return m_cLuaTableOpt ? m_cLuaTableOpt->CallMethod(cache, name, args...) : BX::ScriptValue();
    }
    BX::ScriptValue CallMethod(BxLuaFunctionCache& cache, std::string_view name, std::span<const BX::ScriptValue> args) {
        return m_cLuaTableOpt ? m_cLuaTableOpt->CallMethod(cache, name, args) : BX::ScriptValue();
    }

    // The forwardings: the instance's method of the message's name with the instance
    // first and the message's value second, through that message's own cache.
    void Awake() { Forward(AWAKE); }
    void LateUpdate() { Forward(LATE_UPDATE); }
    void FixedUpdate() { Forward(FIXED_UPDATE); }
    void OnAnimatorIK(int layerIndex) { Forward(ON_ANIMATOR_IK, layerIndex); }
    void OnAnimatorMove() { Forward(ON_ANIMATOR_MOVE); }
    void OnApplicationFocus(bool focus) { Forward(ON_APPLICATION_FOCUS, focus); }
    void OnApplicationPause(bool pause) { Forward(ON_APPLICATION_PAUSE, pause); }
    void OnApplicationQuit() { Forward(ON_APPLICATION_QUIT); }
    void OnBecameInvisible() { Forward(ON_BECAME_INVISIBLE); }
    void OnBecameVisible() { Forward(ON_BECAME_VISIBLE); }
    void OnCollisionEnter(const engine::Collision& c) { Forward(ON_COLLISION_ENTER, c); }
    void OnCollisionEnter2D(const engine::Collision2D& c) { Forward(ON_COLLISION_ENTER_2D, c); }
    void OnCollisionExit(const engine::Collision& c) { Forward(ON_COLLISION_EXIT, c); }
    void OnCollisionExit2D(const engine::Collision2D& c) { Forward(ON_COLLISION_EXIT_2D, c); }
    void OnCollisionStay(const engine::Collision& c) { Forward(ON_COLLISION_STAY, c); }
    void OnCollisionStay2D(const engine::Collision2D& c) { Forward(ON_COLLISION_STAY_2D, c); }
    void OnControllerColliderHit(const engine::ControllerColliderHit& h) { Forward(ON_CONTROLLER_COLLIDER_HIT, h); }
    void OnDestroy() { Forward(ON_DESTROY); }
    void OnDisable() { Forward(ON_DISABLE); }
    void OnEnable() { Forward(ON_ENABLE); }
    void OnJointBreak(float breakForce) { Forward(ON_JOINT_BREAK, breakForce); }
    void OnParticleCollision(engine::SceneObject* other) { Forward(ON_PARTICLE_COLLISION, other); }
    void OnTransformChildrenChanged() { Forward(ON_TRANSFORM_CHILDREN_CHANGED); }
    void OnTransformParentChanged() { Forward(ON_TRANSFORM_PARENT_CHANGED); }
    void OnTriggerEnter(engine::Collider* other) { Forward(ON_TRIGGER_ENTER, other); }
    void OnTriggerEnter2D(engine::Collider2D* other) { Forward(ON_TRIGGER_ENTER_2D, other); }
    void OnTriggerExit(engine::Collider* other) { Forward(ON_TRIGGER_EXIT, other); }
    void OnTriggerExit2D(engine::Collider2D* other) { Forward(ON_TRIGGER_EXIT_2D, other); }
    void OnTriggerStay(engine::Collider* other) { Forward(ON_TRIGGER_STAY, other); }
    void OnTriggerStay2D(engine::Collider2D* other) { Forward(ON_TRIGGER_STAY_2D, other); }
    void Start() { Forward(START); }
    void Update() { Forward(UPDATE); }

    // Runs a script module in the main Lua state and forgets the kept functions of the
    // common messages, so a reloaded class is looked up afresh. False for an empty name
    // or a failed run (logged).
    bool DoFile(std::string_view file);

    // The kept function of a message (tests and benchmarks look at it).
    const BxLuaFunctionCache& MessageCache(Message m) const { return m_cMessageFuncs[m]; }

private:
    template <class... A>
    void Forward(Message m, const A&... args) {
        if (m_cLuaTableOpt) m_cLuaTableOpt->CallMethod(m_cMessageFuncs[m], kMethodNames[m], m_cLuaTableOpt->Reference(), args...);
    }

    std::array<BxLuaFunctionCache, kMessageCount> m_cMessageFuncs;
    std::unique_ptr<BxLuaTable> m_cLuaTableOpt;
};
