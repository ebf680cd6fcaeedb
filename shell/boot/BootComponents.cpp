/*
 * Registers the component factories the boot needs: three groups come from their own modules, and
 * GameMain gets one here that ignores its JSON and just adds the component to the object.
 */
#include "shell/boot/BootComponents.h"

#include <nlohmann/json.hpp>

#include "content/templates/TemplateComponents.h"
#include "content/update/GameUpdateMgr.h"
#include "platform/engine/ObjectTree.h"
#include "shell/boot/GameMain.h"
#include "shell/components/LuaComponentTypes.h"

namespace varnelo {

void RegisterBootComponentTypes() {
    BX::Template::RegisterComponentTypes();
    BxLuaComponentTypes::RegisterLuaComponentTypes();
    engine::ComponentTypes::Register("GameMain", [](engine::SceneObject& o, const nlohmann::json&) {
        return o.AddComponent<GameMain>();
    });
    GameUpdateMgr::RegisterComponentType();
}

}  // namespace varnelo
