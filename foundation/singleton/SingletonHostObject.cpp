#include "foundation/singleton/SingletonHostObject.h"

#include "platform/engine/Engine.h"

namespace BX {

engine::SceneObject* SingletonHostObject::sharedSceneObject() {
    static engine::Handle<engine::SceneObject> host;
    if (engine::SceneObject* h = host.Get()) return h;
    engine::SceneObject* made = engine::SceneObject::Create(kName);
    made->transform().SetPosition({9999, 9999, 9999});
    // Outside play mode (authoring tools) the object is hidden instead; here only the
    // play-mode path exists.
    if (engine::Engine::Current().application().isPlaying) made->MarkDontDestroyOnLoad();
    host = made;
    return made;
}

}  // namespace BX
