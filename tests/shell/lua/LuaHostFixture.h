#pragma once
// Shared set-up of the Lua host tests: an engine, a script source over a map of asset
// paths (or the script files next to the tests), and a host run to Initialized.
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/luaclasses/EngineClasses.h"
#include "shell/ScriptClasses.h"
#include "shell/lua/BindCustom.h"
#include "shell/lua/BxLuaScriptMng.h"

namespace testlua {

struct ScriptFiles {
    std::map<std::string, std::string> files;
    std::vector<std::string> asked;
    bool fromDisk = false;

    BxLuaScriptMng::ScriptSource Source() {
        return [this](const std::string& path) -> std::optional<std::string> {
            asked.push_back(path);
            if (fromDisk) {
                std::ifstream in(std::string(BX_TEST_DATA_DIR) + "/lua/scripts/" + path, std::ios::binary);
                if (!in) return std::nullopt;
                std::stringstream ss;
                ss << in.rdbuf();
                return ss.str();
            }
            auto it = files.find(path);
            if (it == files.end()) return std::nullopt;
            return it->second;
        };
    }
};

// The binding layer's engine classes, the packages' and the shell's own, as the application lists them.
inline void AddShellClasses(BxLuaScriptMng& host) {
    host.AddBindings(lua::BindingLayerLists());
    host.AddBindings(BindCustom::RegistrationsOf(lua::PackageClasses()));
    host.AddBindings(BindCustom::RegistrationsOf(BX::Shell::ScriptClasses()));
}

// Starts the set-up and steps frames until it completes.
inline bool RunToInitialized(engine::Engine& eng, BxLuaScriptMng& host) {
    host.InitializeLuaSvrAsync({});
    return eng.RunUntil([&] { return host.Initialized(); }, 100);
}

inline std::vector<std::string> Calls(BxLuaScriptMng& host) {
    return host.LuaSvr()->GetAs<std::vector<std::string>>("calls").value_or(std::vector<std::string>{});
}

}  // namespace testlua
