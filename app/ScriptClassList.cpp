#include "app/ScriptClassList.h"

#include "map/MapScriptClasses.h"
#include "platform/luaclasses/EngineClasses.h"
#include "presentation/PresentationScriptClasses.h"
#include "shell/ScriptClasses.h"
#include "shell/bind/SubsystemScriptClasses.h"
#include "shell/lua/BindCustom.h"
#include "shell/lua/BxLuaScriptMng.h"
#include "tutorial/TutorialScriptClasses.h"

namespace BX::App {

void InstallScriptClasses(BxLuaScriptMng& host) {
    static const bool provided = [] {
        BindCustom::Provide(lua::PackageClasses());
        BindCustom::Provide(Shell::FoundationScriptClasses());
        BindCustom::Provide(Shell::ContentScriptClasses());
        BindCustom::Provide(Shell::NetworkScriptClasses());
        BindCustom::Provide(Shell::ScriptClasses());
        BindCustom::Provide(Presentation::PresentationScriptClasses());
        BindCustom::Provide(FTUE::TutorialScriptClasses());
        BindCustom::Provide(Map::MapScriptClasses());
        return true;
    }();
    (void)provided;
    host.AddBindings(lua::BindingLayerLists());
    host.AddBindings({Shell::RegisterMessageCarriers});
    host.AddBindings(BindCustom::GetBindList());
}

}  // namespace BX::App
