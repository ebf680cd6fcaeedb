// Scene files and templates on arbitrary text: the object-tree reader and the component
// readers registered by the engine, the template placeholders, the Lua-bound components,
// the update screen, the share menu and the presentation components (tweens, animators,
// flip-books, billboards, splines). The first byte picks a scene file or a template;
// the objects built then live through a frame and are destroyed.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "content/templates/TemplateComponents.h"
#include "content/update/GameUpdateMgr.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ObjectTree.h"
#include "platform/sdk/SocialShare.h"
#include "presentation/PresentationComponentTypes.h"
#include "presentation/math/BSplineHolder.h"
#include "shell/components/LuaComponentTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static engine::Engine* eng = [] {
        engine::Log::SetConsoleLevel(99);
        auto* e = new engine::Engine();  // kept for the run, like the game's own
        BX::Template::RegisterComponentTypes();
        BxLuaComponentTypes::RegisterLuaComponentTypes();
        varnelo::GameUpdateMgr::RegisterComponentType();
        sdk::share::RegisterComponentTypes();
        BX::Presentation::RegisterPresentationTypes();
        BX::Math::BSplineHolder::RegisterComponentType();
        return e;
    }();
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1)
        engine::BuildSceneFromText(text, "fuzz scene");
    else
        engine::InstantiateTree(text, nullptr, "fuzz template");
    eng->Step(1.0f / 30.0f);
    for (engine::SceneObject* root : eng->RootObjects()) engine::DestroyImmediate(root);
    eng->Step(1.0f / 30.0f);
    return 0;
}
