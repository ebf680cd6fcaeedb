#pragma once
// Native code's calls into the scripts' bridge table "LuaBridgeUtil": bound once when the
// map state is first entered, functions looked up by name through a cache (misses
// included, once bound), and calls that never pass an error to the caller.
// Main thread only.
//
// Caching rules:
// - before Init found a state (unbound), a look-up returns nothing and caches nothing, so
//   a name called during start-up still works once the bridge is bound;
// - after binding, each name is looked up in the table once and kept for the run, hit or
//   miss: a function the scripts add later under a missed name is never called, and a
//   function replaced in the table keeps calling the old one;
// - Init again keeps the cache; only Clear empties it.
// A cached call costs one hash look-up of the name (no allocation); a cached miss touches
// no Lua at all.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lua/LuaState.h"
#include "platform/script/ScriptFunction.h"

namespace varnelo::Lua {

class LuaFacade {
public:
    static constexpr const char* LuaBridgeClassName = "LuaBridgeUtil";

    // Binds the bridge table of the main state; logs and changes nothing when no state
    // exists. The cache is kept.
    static void Init();
    // The cached handle, or nullptr (a cached miss, or any name before binding). The
    // pointer stays valid until Clear.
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
    // Names in the cache, hits and misses (for tests).
    static size_t CachedNames();

    // The look-up cache: name -> handle (empty for a miss). Entries never move, so the
    // handles it gives out stay put while it grows.
    class FuncDict {
    public:
        // The entry for the name, or nullptr when the name is not cached.
        const lua::LuaFunction* Find(std::string_view name, uint64_t hash, bool& found) const;
        const lua::LuaFunction* Add(std::string_view name, uint64_t hash, lua::LuaFunction fn);
        void Clear();
        size_t size() const { return entries_.size(); }
        static uint64_t Hash(std::string_view name);

    private:
        struct Entry {
            uint64_t hash;
            std::string name;
            lua::LuaFunction fn;
        };
        void Grow();
        std::vector<std::unique_ptr<Entry>> entries_;
        std::vector<Entry*> slots_;  // open addressing, a power of two long, at most half full
    };

private:
    static void LogFailure(std::string_view method, std::string_view error);
    // Calls fn under the traceback handler; on success leaves the handler and one result
    // (pop 2), on failure leaves nothing.
    static bool PushCall(const lua::LuaFunction& fn, std::string_view method, std::span<const BX::ScriptValue> param,
                         lua_State*& L);

    static lua::LuaState* s_LuaMainState;
    static lua::LuaTable s_LuaBridge;
    static FuncDict s_LuaFuncDict;
};

template <class T>
std::optional<T> LuaFacade::CallMethodAs(std::string_view method, std::span<const BX::ScriptValue> param) {
    const lua::LuaFunction* fn = GetLuaFunction(method);
    if (!fn) return std::nullopt;
    lua_State* L;
    if (!PushCall(*fn, method, param, L)) return std::nullopt;
    std::optional<T> out;
    T value{};
    if (lua::Stack<T>::Get(L, -1, value))
        out = std::move(value);
    else
        LogFailure(method, std::string("the result is not a ") + lua::Stack<T>::kName);
    lua_pop(L, 2);  // the result and the traceback handler
    return out;
}

}  // namespace varnelo::Lua
