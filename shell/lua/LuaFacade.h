#pragma once
// Native code's calls into the scripts' bridge table "LuaBridgeUtil": bound once when the
// map state is first entered, functions looked up by name through a cache (misses
// included, once bound), and calls that never pass an error to the caller.
// Main thread only.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "foundation/script/ScriptFunction.h"
#include "platform/lua/LuaState.h"

namespace varnelo::Lua {

class LuaFacade {
public:
    static constexpr const char* LuaBridgeClassName = "LuaBridgeUtil";

    // Binds the bridge table of the main state; logs and changes nothing when no state
    // exists. The cache is kept.
    static void Init();
    // The cached handle, or nullptr. Before binding nothing is cached.
    static const lua::LuaFunction* GetLuaFunction(std::string_view method);
    // The function's result (nil when it returned nothing, is missing or failed).
    static BX::ScriptValue CallMethod(std::string_view method);
    static BX::ScriptValue CallMethod(std::string_view method, std::span<const BX::ScriptValue> param);
    // The result as a T, or nothing (a result of another kind is logged as a failed call).
    template <class T>
    static std::optional<T> CallMethodAs(std::string_view method, std::span<const BX::ScriptValue> param = {});
    // Forgets the state, the bridge and the cache.
    static void Clear();

    static bool IsBound() { return static_cast<bool>(s_LuaBridge); }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    static void LogFailure(std::string_view method, std::string_view error);
    static bool PushCall(const lua::LuaFunction& fn, std::string_view method, std::span<const BX::ScriptValue> param,
                         lua_State*& L, int& base);

    static lua::LuaState* s_LuaMainState;
    static lua::LuaTable s_LuaBridge;
    // A name whose look-up failed maps to an empty handle.
    static std::unordered_map<std::string, lua::LuaFunction, Hash, std::equal_to<>> s_LuaFuncDict;
};

template <class T>
std::optional<T> LuaFacade::CallMethodAs(std::string_view method, std::span<const BX::ScriptValue> param) {
    const lua::LuaFunction* fn = GetLuaFunction(method);
    if (!fn) return std::nullopt;
    lua_State* L;
    int base;
    if (!PushCall(*fn, method, param, L, base)) return std::nullopt;
    std::optional<T> out;
    T value{};
    if (lua::Stack<T>::Get(L, -1, value))
        out = std::move(value);
    else
        LogFailure(method, std::string("the result is not a ") + lua::Stack<T>::kName);
    lua_settop(L, base);
    return out;
}

}  // namespace varnelo::Lua
