#pragma once
// Binds a scene object to an instance of a Lua class. When the engine creates the
// component (its object's first activation) and the Lua host has finished its set-up, it
// makes the instance, writes the component, its object and transform, the frame flags,
// the editor-set object references and parameters into it, and from then on calls the
// instance's life-cycle methods by name. Other components reach further methods through
// BridgeFunction, with a function cache of their own. Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/ObjectMessage.h"
#include "shell/components/BxLuaComponentBase.h"

// The methods a bound instance may ask for (stored as integers in editor data).
enum class EComponentMethod : int {
    Start = 0,
    Update = 1,
    LateUpdate = 2,
    FixedUpdate = 3,
    LiteUpdate = 4,
    OnEnable = 5,
    OnDisable = 6,
    OnDestroy = 7,
};
inline constexpr int kComponentMethodCount = 8;

enum class BxLuaParameterType : int { Int = 0, Float = 1, Bool = 2, String = 3, Vector2 = 4, Vector3 = 5 };

// Editor data: the Lua class and the methods it wants.
struct BxLuaComponentParams {
    std::string m_strLuaClassName;
    std::vector<EComponentMethod> m_cMethods;
};

// Editor data: an object reference written into the instance under `name`.
struct BxLuaComponentSlot {
    std::string name;
    engine::Handle<engine::Object> comp;  // a scene object, a transform or a component
};

// Editor data: a typed parameter written into the instance under `name`; only the value
// that `type` selects is used.
struct BxLuaParameterSlot {
    std::string name;
    BxLuaParameterType type = BxLuaParameterType::Int;
    int32_t intValue = 0;
    float floatValue = 0;
    bool boolValue = false;
    std::string stringValue;
    engine::Vector2 vector2Value;
    engine::Vector3 vector3Value;
};

class BxLuaComponent : public BxLuaComponentBase, public engine::ObjectMessageReceiver {
public:
    static constexpr const char* LUA_FUNC_NAME_ON_ENABLE_BASE = "OnEnableBase";
    static constexpr const char* LUA_FUNC_NAME_ON_DISENABLE_BASE = "OnDisableBase";

    // Editor data, read when the component is created. An absent slot is an empty
    // optional.
    std::vector<std::optional<BxLuaComponentSlot>> m_componentSlots;
    std::vector<std::optional<BxLuaParameterSlot>> m_parameterSlots;
    BxLuaComponentParams m_luaParameters;
    // Fills slot references from editor data when the component is created, before the
    // binding (object-tree references resolve once the whole tree exists); may be empty.
    std::function<void(BxLuaComponent&)> m_resolveSlots;

    // The configured class name (empty when the object's name was used instead).
    const std::string& GetLuaClassName() const { return m_luaParameters.m_strLuaClassName; }

    // Sets the instance's "__param" and then calls its "onSetParam" (instance only).
    // Nothing without an instance.
    template <class T>
    void SetLuaParam(const T& param) {
        BxLuaTable* table = m_cBehavior ? m_cBehavior->GetChunkHolder() : nullptr;
        if (!table) return;
        table->SetData("__param", param);
        table->CallMethod(cOnSetParam, "onSetParam", table->Reference());
    }
    // Animation events named "OnAniEvent" reach the instance's "OnAniEvent" with the event.
    void OnAniEvent(const engine::AnimationEvent& event);
    // Animation events named "NewEvent" are accepted and do nothing.
    void NewEvent(const engine::AnimationEvent&) {}

    // Calls the instance's method funcName with the instance first and then the values,
    // through the caller's cache; nil while the component is not bound.
    template <class... A>
    BX::ScriptValue BridgeFunction(std::string_view funcName, BxLuaFunctionCache& func, const A&... values) {
        static_assert(sizeof...(A) <= 3, "BridgeFunction passes at most three values");
        BxLuaTable* table = BoundTable();
        return table ? table->CallMethod(func, funcName, table->Reference(), values...) : BX::ScriptValue();
    }
    // The same with the result kept as a Lua value (the form scripts call).
    template <class... A>
    lua::LuaRef BridgeFunctionRef(std::string_view funcName, BxLuaFunctionCache& func, const A&... values) {
        BxLuaTable* table = BoundTable();
        return table ? table->CallMethodRef(func, funcName, table->Reference(), values...) : lua::LuaRef();
    }

    bool MethodFlag(EComponentMethod m) const { return m_aMethodFlags[static_cast<int>(m)]; }
    // Bound: created while the host was ready, instance made, not yet destroyed.
    bool bound() const { return BoundTable() != nullptr; }

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnObjectMessage(const engine::ObjectMessage& message) override;

private:
    BxLuaTable* BoundTable() const { return m_bReady && m_cBehavior ? m_cBehavior->GetChunkHolder() : nullptr; }
    void Bind();
    void InjectComponentSlots(BxLuaTable& table);
    void InjectParameterSlots(BxLuaTable& table);
    // Calls a method through a cache made for this call only.
    void CallOnce(const char* name);

    std::array<bool, kComponentMethodCount> m_aMethodFlags{};
    BxLuaFunctionCache m_cOnEnableBase, m_cOnDisableBase, cOnSetParam, cOnAniEvent;
};
