#pragma once
// Base of managers that are engine components, all carried by the shared host object.
// Once the component's application-quit hook ran, Instance() yields nullptr for the rest
// of the run; a destruction at any other time logs "{0} is Destroyed".
#include "foundation/debug/Debug.h"
#include "foundation/singleton/SingletonHostObject.h"
#include "foundation/singleton/TypeName.h"
#include "platform/engine/Engine.h"

namespace BX {

template <class T>
class SingletonManager : public engine::Component {
public:
    static T* Instance() { return Instance_(); }
    static T* Instance_() {
        engine::Engine* eng = engine::Engine::TryCurrent();
        if (!eng) return nullptr;
        if (eng->application().isPlaying && IsApplicationQuitting()) return nullptr;
        if (!mInstance) SingletonHostObject::sharedSceneObject()->AddComponent<T>();
        return mInstance.Get();
    }
    // The instance if it exists; never creates one.
    static T* Existing() { return IsApplicationQuitting() ? nullptr : mInstance.Get(); }

    static void DestroyInstance() { DestroyInstance_(); }
    static void DestroyInstance_() {
        if (T* p = mInstance.Get()) engine::DestroyImmediate(static_cast<engine::Component*>(p));
        mInstance = nullptr;
    }

    // Set by this type's quit hook for the rest of the run (the engine in use).
    static bool IsApplicationQuitting() {
        engine::Engine* eng = engine::Engine::TryCurrent();
        return eng && quitRun_ == eng->runId();
    }

protected:
    void Awake() override { mInstance = dynamic_cast<T*>(this); }
    void OnDestroy() override {
        if (!IsApplicationQuitting()) Debug::LogErrorFormat("{0} is Destroyed", TypeName<T>());
        mInstance = nullptr;
    }
    void OnApplicationQuit() override {
        if (engine::Engine* eng = engine::Engine::TryCurrent()) quitRun_ = eng->runId();
    }

    static inline engine::Handle<T> mInstance;
    static inline uint64_t quitRun_ = 0;
};

}  // namespace BX
