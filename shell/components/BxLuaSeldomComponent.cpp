/*
 * Passes engine messages to the Lua instance of the BxLuaComponent on the same object. Awake finds
 * that component and turns the editor list into flags. Application messages go straight to Relay,
 * while object messages are first mapped from their id to a relay value and have their payload
 * unpacked. Relay then checks the flag and readiness and calls the method through that message's
 * own cache.
 */
#include "shell/components/BxLuaSeldomComponent.h"

#include <algorithm>

#include "shell/components/LuaEngineObject.h"
#include "shell/lua/BxLuaScriptMng.h"

namespace {

using M = ESeldomComponentMethod;
using Id = engine::ObjectMessageId;

// The relay value of each engine message id.
constexpr M kRelayOf[] = {
    M::OnCollisionEnter,  M::OnCollisionEnter2D, M::OnCollisionStay,  M::OnCollisionStay2D,
    M::OnCollisionExit,   M::OnCollisionExit2D,  M::OnControllerColliderHit,
    M::OnTriggerEnter,    M::OnTriggerEnter2D,   M::OnTriggerExit,    M::OnTriggerExit2D,
    M::OnTriggerStay,     M::OnTriggerStay2D,    M::OnAnimatorIK,     M::OnAnimatorMove,
    M::OnBecameInvisible, M::OnBecameVisible,    M::OnTransformChildrenChanged,
    M::OnTransformParentChanged, M::OnParticleCollision, M::OnJointBreak,
};
// This checks only the number of entries. Their order must follow the engine ids by hand, since
// OnObjectMessage uses the id as the index.
static_assert(std::size(kRelayOf) == static_cast<size_t>(Id::AnimationEvent));

}  // namespace

const char* BxLuaSeldomComponent::MethodName(ESeldomComponentMethod m) {
    // Indexed by the enum value, so the seven nullptr entries hold places 16 to 22 and keep
    // OnAnimatorIK at 23.
    static constexpr const char* kNames[kSeldomMethodCount] = {
        "OnApplicationFocus", "OnApplicationPause", "OnApplicationQuit", "OnCollisionEnter", "OnCollisionEnter2D",
        "OnCollisionStay",    "OnCollisionStay2D",  "OnCollisionExit",   "OnCollisionExit2D", "OnControllerColliderHit",
        "OnTriggerEnter",     "OnTriggerEnter2D",   "OnTriggerExit",     "OnTriggerExit2D",   "OnTriggerStay",
        "OnTriggerStay2D",    nullptr,              nullptr,             nullptr,             nullptr,
        nullptr,              nullptr,              nullptr,             "OnAnimatorIK",      "OnAnimatorMove",
        "OnBecameInvisible",  "OnBecameVisible",    "OnTransformChildrenChanged", "OnTransformParentChanged",
        "OnParticleCollision", "OnJointBreak",
    };
    int i = static_cast<int>(m);
    return i >= 0 && i < kSeldomMethodCount ? kNames[i] : nullptr;
}

void BxLuaSeldomComponent::Awake() {
    behavior = sceneObject()->GetComponent<BxLuaComponent>();
    const auto& methods = m_luaParameters.m_cMethods;
    // Only values from 0 to 30 that have a method name can set a flag; other numbers in the editor
    // data are ignored.
    for (int k = 0; k < kSeldomMethodCount; ++k)
        m_aSeldomMethodFlags[k] = MethodName(static_cast<M>(k)) &&
                                  std::find(methods.begin(), methods.end(), static_cast<M>(k)) != methods.end();
}

bool BxLuaSeldomComponent::Ready() {
    // Once latched, neither the host nor the component is checked here again, so Relay has to
    // fetch the component anew for each message.
    if (m_bReady) return true;
    BxLuaScriptMng* host = BxLuaScriptMng::Instance();
    if (!host || !host->Initialized()) return false;
    // A failed test is not remembered, so a message that comes too early is dropped and the next
    // one tries again.
    m_bReady = behavior.Get() != nullptr && !behavior->destroying();
    return m_bReady;
}

template <class... A>
void BxLuaSeldomComponent::Relay(ESeldomComponentMethod m, const A&... value) {
    int k = static_cast<int>(m);
    // The flag is tested first, so an unlisted message never causes readiness to latch.
    if (!m_aSeldomMethodFlags[k] || !Ready()) return;
    // A destroyed BxLuaComponent beside a ready relay: nothing reaches Lua.
    if (BxLuaComponent* target = behavior.Get()) target->BridgeFunction(MethodName(m), m_cFuncs[k], value...);
}

void BxLuaSeldomComponent::OnApplicationFocus(bool focus) { Relay(M::OnApplicationFocus, focus); }
void BxLuaSeldomComponent::OnApplicationPause(bool pause) { Relay(M::OnApplicationPause, pause); }
void BxLuaSeldomComponent::OnApplicationQuit() { Relay(M::OnApplicationQuit); }

void BxLuaSeldomComponent::OnObjectMessage(const engine::ObjectMessage& message) {
    // This id equals the size of kRelayOf, so letting it through would read past the end of the
    // table.
    if (message.id == Id::AnimationEvent) return;
    M m = kRelayOf[static_cast<int>(message.id)];
    if (!m_aSeldomMethodFlags[static_cast<int>(m)]) return;  // the flag test comes first
    // The payload's type decides what the Lua method receives after the instance. A message
    // without a value passes nothing more, and a pointer passes the object it points to.
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) {
                Relay(m);
            } else if constexpr (std::is_pointer_v<V>) {
                // A null pointer drops the whole message.
                if (v) Relay(m, *v);
            } else if constexpr (std::is_same_v<V, engine::Handle<engine::SceneObject>> ||
                                 std::is_same_v<V, engine::Handle<engine::Collider>> ||
                                 std::is_same_v<V, engine::Handle<engine::Collider2D>>) {
                // Unlike a null pointer, a handle whose object is gone does not stop the message;
                // the wrapper then holds null.
                Relay(m, LuaEngineObject{v.Get()});
            } else {
                Relay(m, v);
            }
        },
        message.value);
}
