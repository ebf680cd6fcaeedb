/*
 * Binds the component to its Lua instance in Awake and then passes life-cycle calls and animation
 * events on to it. Bind creates the instance, fills in flags and slots, and runs the Lua awake
 * methods last, so scripts start with all their data in place. The life-cycle methods go through
 * BoundTable, which is null before a successful Bind and after OnDestroy, so they then do nothing.
 * OnDestroy lets the script finish first and then drops the instance and the kept functions.
 */
#include "shell/components/BxLuaComponent.h"

#include <algorithm>

#include "foundation/debug/Debug.h"
#include "shell/components/LuaEngineObject.h"
#include "shell/lua/BxLuaScriptMng.h"

void BxLuaComponent::Awake() {
    if (m_resolveSlots) {
        // The callback is moved out and the member cleared before the call, so it runs at most
        // once. It has to finish before Bind, which reads the slots it fills.
        auto resolve = std::move(m_resolveSlots);
        m_resolveSlots = nullptr;
        resolve(*this);
    }
    Bind();
}

void BxLuaComponent::Bind() {
    // A component made before the host is ready stays unbound for good.
    BxLuaScriptMng* host = BxLuaScriptMng::Instance();
    // Each early return in this method leaves m_bReady false, so the later life-cycle calls find
    // no table and return.
    if (!host || !host->Initialized()) return;
    std::string className = m_luaParameters.m_strLuaClassName;
    if (className.empty()) {
        className = sceneObject()->name();
        BX::Debug::LogWarning("You do not set lua class name, use SceneObject's name '" + className + "' instead!");
    }
    // The name can still be empty here, when the scene object has none either. Success also sets
    // m_bReady, which CallOnce below depends on.
    if (className.empty() || !CreateClassInstance(className)) return;
    // Listing a method twice has no further effect, and a stored number outside 0 to 7 matches no
    // k and is ignored.
    for (int k = 0; k < kComponentMethodCount; ++k)
        m_aMethodFlags[k] = std::find(m_luaParameters.m_cMethods.begin(), m_luaParameters.m_cMethods.end(),
                                      static_cast<EComponentMethod>(k)) != m_luaParameters.m_cMethods.end();
    BxLuaTable& table = *m_cBehavior->GetChunkHolder();
    // With m_cMethods holding Update and OnEnable, m_bUpdate becomes true and the other three
    // false. The class only publishes these choices; it overrides none of the frame calls itself.
    table.SetData("m_bUpdate", MethodFlag(EComponentMethod::Update));
    table.SetData("m_bLateUpdate", MethodFlag(EComponentMethod::LateUpdate));
    table.SetData("m_bFixedUpdate", MethodFlag(EComponentMethod::FixedUpdate));
    table.SetData("m_bLiteUpdate", MethodFlag(EComponentMethod::LiteUpdate));
    // Slots come after the flags, and parameters after components, so on a shared name the later
    // write wins.
    InjectComponentSlots(table);
    InjectParameterSlots(table);
    CallOnce("AwakeBase");
    m_cBehavior->Awake();
}

// Each slot is written on its own: a bad slot, or a write that raises, is logged and the
// next slot is still injected.
void BxLuaComponent::InjectComponentSlots(BxLuaTable& table) {
    for (size_t i = 0; i < m_componentSlots.size(); ++i) {
        const auto& slot = m_componentSlots[i];
        if (!slot) {
            BX::Debug::LogErrorFormat("[BxLuaComponent] empty component slot {0} for {1}", i, sceneObject()->name());
            continue;
        }
        // The slot exists but its reference may be unset or its object gone, which is logged apart
        // from an absent slot.
        engine::Object* comp = slot->comp.Get();
        if (!comp) {
            BX::Debug::LogErrorFormat("[BxLuaComponent] null component {0} for {1}", i, sceneObject()->name());
            continue;
        }
        table.Write(slot->name, LuaEngineObject{comp});
    }
}

void BxLuaComponent::InjectParameterSlots(BxLuaTable& table) {
    for (size_t i = 0; i < m_parameterSlots.size(); ++i) {
        const auto& slot = m_parameterSlots[i];
        if (!slot) {
            BX::Debug::LogErrorFormat("[BxLuaComponent] empty parameter slot {0} for {1}", i, sceneObject()->name());
            continue;
        }
        switch (slot->type) {
            case BxLuaParameterType::Int: table.Write(slot->name, slot->intValue); break;
            case BxLuaParameterType::Float: table.Write(slot->name, slot->floatValue); break;
            case BxLuaParameterType::Bool: table.Write(slot->name, slot->boolValue); break;
            case BxLuaParameterType::String: table.Write(slot->name, slot->stringValue); break;
            case BxLuaParameterType::Vector2: table.Write(slot->name, slot->vector2Value); break;
            case BxLuaParameterType::Vector3: table.Write(slot->name, slot->vector3Value); break;
            default: break;  // an unknown type writes nothing
        }
    }
}

// Suits methods that run once in a component's life, where keeping the function would gain
// nothing.
void BxLuaComponent::CallOnce(const char* name) {
    BxLuaTable* table = BoundTable();
    if (!table) return;
    BxLuaFunctionCache once;
    table->CallMethod(once, name, table->Reference());
}

void BxLuaComponent::OnEnable() {
    BxLuaTable* table = BoundTable();
    if (!table) return;
    table->CallMethod(m_cOnEnableBase, LUA_FUNC_NAME_ON_ENABLE_BASE, table->Reference());
    // The base method runs whatever the flags say. It is script code that may end in OnDestroy, so
    // the holder is tested again before use.
    if (MethodFlag(EComponentMethod::OnEnable) && m_cBehavior) m_cBehavior->OnEnable();
}

void BxLuaComponent::Start() {
    if (BoundTable() && MethodFlag(EComponentMethod::Start)) m_cBehavior->Start();
}

void BxLuaComponent::OnDisable() {
    BxLuaTable* table = BoundTable();
    if (!table) return;
    table->CallMethod(m_cOnDisableBase, LUA_FUNC_NAME_ON_DISENABLE_BASE, table->Reference());
    if (MethodFlag(EComponentMethod::OnDisable) && m_cBehavior) m_cBehavior->OnDisable();
}

void BxLuaComponent::OnDestroy() {
    if (!BoundTable()) return;
    // The order is the reverse of Awake: the instance's own method runs first and the base method
    // last, while the table is still bound.
    if (MethodFlag(EComponentMethod::OnDestroy)) m_cBehavior->OnDestroy();
    CallOnce("OnDestroyBase");
    // Released: every later call finds no instance.
    if (m_cBehavior) m_cBehavior->DestroyClassInstance();
    m_cBehavior.reset();
    m_bReady = false;
    // The kept functions belong to the released instance's class, so they are dropped with it.
    m_cOnEnableBase.Reset();
    m_cOnDisableBase.Reset();
    cOnSetParam.Reset();
    cOnAniEvent.Reset();
}

void BxLuaComponent::OnAniEvent(const engine::AnimationEvent& event) {
    BxLuaTable* table = m_cBehavior ? m_cBehavior->GetChunkHolder() : nullptr;
    if (table) table->CallMethod(cOnAniEvent, "OnAniEvent", table->Reference(), event);
}

void BxLuaComponent::OnObjectMessage(const engine::ObjectMessage& message) {
    if (message.id != engine::ObjectMessageId::AnimationEvent) return;
    // get_if gives null when the message carries another kind of value, and the carried pointer
    // may itself be null; both are ignored.
    const auto* event = std::get_if<const engine::AnimationEvent*>(&message.value);
    if (!event || !*event) return;
    if ((*event)->functionName == "OnAniEvent")
        OnAniEvent(**event);
    else if ((*event)->functionName == "NewEvent")
        NewEvent(**event);
}
