#pragma once
// The component that owns one Lua class instance (through its behaviour holder) and
// knows whether that instance is bound. Main thread only.
#include <memory>
#include <string_view>

#include "platform/engine/SceneObject.h"
#include "shell/components/BxLuaBehaviourBase.h"

class BxLuaComponentBase : public engine::Component {
public:
    // The instance keys every binding writes.
    static constexpr const char* kThisKey = "this";
    static constexpr const char* kTransformKey = "transform";
    static constexpr const char* kSceneObjectKey = "sceneObject";

    BxLuaComponentBase() : m_cBehavior(std::make_unique<BxLuaBehaviourBase>()) {}

    // Makes the instance and writes "this", "transform" and "sceneObject" into it (each an
    // engine object reached weakly). False, with nothing changed, when that fails.
    bool CreateClassInstance(std::string_view className);

    // The instance table while the component is ready, else an empty handle.
    lua::LuaTable GetLuaTable() const;

    bool ready() const { return m_bReady; }
    BxLuaBehaviourBase* behaviour() const { return m_cBehavior.get(); }

protected:
    bool m_bReady = false;
    std::unique_ptr<BxLuaBehaviourBase> m_cBehavior;
};
