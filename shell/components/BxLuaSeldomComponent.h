#pragma once
// Relays the rarely used engine messages of a scene object (focus, pause, quit,
// collisions, triggers, animator passes, visibility, hierarchy changes, particle hits,
// joint breaks) to the Lua instance of the BxLuaComponent beside it, each only when the
// editor data lists it. Main thread only.
#include <array>
#include <memory>
#include <vector>

#include "platform/engine/ObjectMessage.h"
#include "shell/components/BxLuaComponent.h"

// The relayable messages (stored as integers in editor data; 16 to 22 are unused).
enum class ESeldomComponentMethod : int {
    OnApplicationFocus = 0,
    OnApplicationPause = 1,
    OnApplicationQuit = 2,
    OnCollisionEnter = 3,
    OnCollisionEnter2D = 4,
    OnCollisionStay = 5,
    OnCollisionStay2D = 6,
    OnCollisionExit = 7,
    OnCollisionExit2D = 8,
    OnControllerColliderHit = 9,
    OnTriggerEnter = 10,
    OnTriggerEnter2D = 11,
    OnTriggerExit = 12,
    OnTriggerExit2D = 13,
    OnTriggerStay = 14,
    OnTriggerStay2D = 15,
    OnAnimatorIK = 23,
    OnAnimatorMove = 24,
    OnBecameInvisible = 25,
    OnBecameVisible = 26,
    OnTransformChildrenChanged = 27,
    OnTransformParentChanged = 28,
    OnParticleCollision = 29,
    OnJointBreak = 30,
};
inline constexpr int kSeldomMethodCount = 31;

struct BxLuaSeldomComponentParams {
    std::vector<ESeldomComponentMethod> m_cMethods;
};

class BxLuaSeldomComponent : public engine::Component, public engine::ObjectMessageReceiver {
public:
    // Editor data, read when the component is created; later changes have no effect.
    BxLuaSeldomComponentParams m_luaParameters;

    // The Lua method name of a value, or nullptr for an unused value.
    static const char* MethodName(ESeldomComponentMethod m);

    // Latches true once a flagged message finds the host ready and the BxLuaComponent
    // present; false before.
    bool Ready();
    bool Flag(ESeldomComponentMethod m) const { return m_aSeldomMethodFlags[static_cast<int>(m)]; }

    void Awake() override;
    void OnApplicationFocus(bool focus) override;
    void OnApplicationPause(bool pause) override;
    void OnApplicationQuit() override;
    void OnObjectMessage(const engine::ObjectMessage& message) override;

private:
    template <class... A>
    void Relay(ESeldomComponentMethod m, const A&... value);

    std::array<bool, kSeldomMethodCount> m_aSeldomMethodFlags{};
    engine::Handle<BxLuaComponent> behavior;
    bool m_bReady = false;
    // One function cache per relayed message, indexed by its value.
    std::array<BxLuaFunctionCache, kSeldomMethodCount> m_cFuncs;
};

// Visible to scripts; nothing in the client uses it.
class BxLuaSeldomComponentBase : public engine::Component {
public:
    BxLuaSeldomComponentBase() : m_cBehavior(std::make_unique<BxLuaBehaviourBase>()) {}
    // Takes the behaviour holder (replacing the held one); ready when one is given.
    bool Init(std::unique_ptr<BxLuaBehaviourBase> luaBehaviourBase) {
        m_cBehavior = std::move(luaBehaviourBase);
        m_bReady = m_cBehavior != nullptr;
        return true;
    }
    bool ready() const { return m_bReady; }

private:
    bool m_bReady = false;
    std::unique_ptr<BxLuaBehaviourBase> m_cBehavior;
};
