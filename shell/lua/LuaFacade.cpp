#include "shell/lua/LuaFacade.h"

#include "foundation/debug/Debug.h"

namespace varnelo::Lua {

lua::LuaState* LuaFacade::s_LuaMainState = nullptr;
lua::LuaTable LuaFacade::s_LuaBridge;
std::unordered_map<std::string, lua::LuaFunction, LuaFacade::Hash, std::equal_to<>> LuaFacade::s_LuaFuncDict;

void LuaFacade::Init() {
    lua::LuaState* state = lua::LuaState::Main();
    if (!state) {
        BX::Debug::LogError("[LuaManager] Lua Environment is Not initialized!");
        return;
    }
    s_LuaMainState = state;
    s_LuaBridge = state->GetTable(LuaBridgeClassName);
}

const lua::LuaFunction* LuaFacade::GetLuaFunction(std::string_view method) {
    if (auto it = s_LuaFuncDict.find(method); it != s_LuaFuncDict.end())
        return it->second.IsValid() ? &it->second : nullptr;
    if (!s_LuaBridge) return nullptr;
    auto [it, added] = s_LuaFuncDict.emplace(std::string(method), s_LuaBridge.GetFunction(method));
    return it->second.IsValid() ? &it->second : nullptr;
}

void LuaFacade::LogFailure(std::string_view method, std::string_view error) {
    BX::Debug::LogErrorFormat("[LuaManager] Failed to call method {0}, error: {1}", method, error);
}

bool LuaFacade::PushCall(const lua::LuaFunction& fn, std::string_view method, std::span<const BX::ScriptValue> param,
                         lua_State*& L, int& base) {
    L = fn.state();
    if (!L) {
        LogFailure(method, "the Lua state is closed");
        return false;
    }
    base = lua_gettop(L);
    int mark = lua::LuaState::From(L)->BeginCall();
    if (!lua_checkstack(L, static_cast<int>(param.size()) + 4)) {
        LogFailure(method, "too many arguments");
        return false;
    }
    lua::PushTraceback(L);
    fn.Push(L);
    for (const auto& v : param) lua::PushScriptValue(L, v);
    // An error inside the script is logged by the binding with its traceback.
    if (!lua::CallWithHandler(L, base + 1, static_cast<int>(param.size()), 1, mark)) {
        lua_settop(L, base);
        return false;
    }
    return true;
}

BX::ScriptValue LuaFacade::CallMethod(std::string_view method) { return CallMethod(method, {}); }

BX::ScriptValue LuaFacade::CallMethod(std::string_view method, std::span<const BX::ScriptValue> param) {
    const lua::LuaFunction* fn = GetLuaFunction(method);
    if (!fn) return {};
    lua_State* L;
    int base;
    if (!PushCall(*fn, method, param, L, base)) return {};
    BX::ScriptValue result = lua::ReadScriptValue(L, -1);
    lua_settop(L, base);
    return result;
}

void LuaFacade::Clear() {
    s_LuaMainState = nullptr;
    s_LuaBridge = lua::LuaTable();
    s_LuaFuncDict.clear();
}

}  // namespace varnelo::Lua
