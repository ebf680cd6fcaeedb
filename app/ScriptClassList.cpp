/*
 * Gathers the script classes that the Lua host binds. ScriptClassRegistrations first fills
 * BindCustom from the subsystems, then joins the binding layer's lists, two further registrations
 * and BindCustom's list in that order. InstallScriptClasses passes the result to the host.
 */
#include "app/ScriptClassList.h"

#include "map/MapScriptClasses.h"
#include "platform/luaclasses/EngineClasses.h"
#include "presentation/PresentationScriptClasses.h"
#include "presentation/ui/UIScriptClasses.h"
#include "shell/ScriptClasses.h"
#include "shell/bind/SubsystemScriptClasses.h"
#include "shell/lua/BindCustom.h"
#include "shell/lua/BxLuaScriptMng.h"
#include "tutorial/TutorialScriptClasses.h"

namespace BX::App {

std::vector<lua::Registration> ScriptClassRegistrations() {
    // The static's initializer runs once, so a later call builds a fresh vector without providing
    // the same classes to BindCustom again.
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
    std::vector<lua::Registration> out = lua::BindingLayerLists();
    out.push_back(Presentation::RegisterEngineUIAdditions);
    out.push_back(Shell::RegisterMessageCarriers);
    for (const lua::Registration& r : BindCustom::GetBindList()) out.push_back(r);
    return out;
}

void InstallScriptClasses(BxLuaScriptMng& host) { host.AddBindings(ScriptClassRegistrations()); }

}  // namespace BX::App
