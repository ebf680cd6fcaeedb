#pragma once
// A component base with cached accessors for its object, transform, name and tag.
#include <string>

#include "platform/engine/SceneObject.h"

namespace BX::FrameDriver {

class BXBehaviour : public engine::Component {
public:
    engine::SceneObject* CachedSceneObject() {
        if (!cachedSceneObject_) cachedSceneObject_ = sceneObject();
        return cachedSceneObject_.Get();
    }
    engine::Transform* CachedTransform() {
        engine::SceneObject* o = CachedSceneObject();
        return o ? &o->transform() : nullptr;
    }
    // An empty name or tag is read again on every call.
    const std::string& CachedName() {
        if (cachedName_.empty()) cachedName_ = sceneObject()->name();
        return cachedName_;
    }
    const std::string& CachedTag() {
        if (cachedTag_.empty()) cachedTag_ = sceneObject()->tag();
        return cachedTag_;
    }
    bool IsInited() const { return isInited_; }
    bool IsDestroyed() const { return isDestroyed_; }

protected:
    void Awake() override { isInited_ = true; }
    void OnDestroy() override { isDestroyed_ = true; }

private:
    engine::Handle<engine::SceneObject> cachedSceneObject_;
    std::string cachedName_;
    std::string cachedTag_;
    bool isInited_ = false;
    bool isDestroyed_ = false;
};

}  // namespace BX::FrameDriver
