// Lua chunks through the script loader: the input is the main script, plain or (first
// byte odd) as its scrambled twin, read by the host's loader and run in a fresh state.
// Loading is text only, so a precompiled chunk must be refused. No input can hang the
// run or take the machine: a count hook ends the script after a budget of instructions
// (and keeps failing every instruction once spent, so pcall cannot swallow it), the
// state's memory is capped, and the sandbox removes what reaches outside the process or
// runs unbounded in C: os, io, debug, files, native libraries, finalizers (which run
// with hooks off) and the backtracking pattern matcher.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "content/packed/Encryption.h"
#include "platform/engine/Log.h"
#include "platform/lua/LuaState.h"
#include "shell/lua/BxLuaScriptMng.h"

namespace {

constexpr int kHookEvery = 1000;
constexpr int kInstructionBudget = 200 * kHookEvery;
constexpr size_t kMemoryCap = 64u << 20;

std::string g_script;  // what the loader hands out for "Lua/main.txt"
int g_instructions = 0;

void CountHook(lua_State* L, lua_Debug*) {
    g_instructions += kHookEvery;
    if (g_instructions < kInstructionBudget) return;
    lua_sethook(L, CountHook, LUA_MASKCOUNT, 1);  // from now on, every instruction fails
    luaL_error(L, "instruction budget spent");
}

struct CappedAlloc {
    lua_Alloc inner;
    void* innerUd;
    size_t used;
};

void* Capped(void* ud, void* ptr, size_t osize, size_t nsize) {
    auto* a = static_cast<CappedAlloc*>(ud);
    const size_t old = ptr ? osize : 0;
    if (nsize > old && a->used + (nsize - old) > kMemoryCap) return nullptr;
    void* p = a->inner(a->innerUd, ptr, osize, nsize);
    if (p || nsize == 0) a->used = a->used - old + nsize;
    return p;
}

constexpr const char* kSandbox = R"(
os, io, debug, dofile, loadfile = nil, nil, nil, nil, nil
package.loadlib = nil
print = function() end
string.find, string.match, string.gmatch, string.gsub = nil, nil, nil, nil
local set = setmetatable
setmetatable = function(t, mt)
  if type(mt) == "table" and rawget(mt, "__gc") ~= nil then error("no finalizers here") end
  return set(t, mt)
end
)";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        engine::Log::SetConsoleLevel(99);
        BxLuaScriptMng::SetScriptSource([](const std::string& path) -> std::optional<std::string> {
            if (path == "Lua/main.txt") return g_script;
            return std::nullopt;
        });
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    if (data[0] & 1) BX::Util::Encryption::ProcessBytes(bytes);  // the twin is stored scrambled
    g_script.assign(bytes.begin(), bytes.end());
    g_instructions = 0;

    lua::LuaState state;
    lua_State* L = state.L();
    CappedAlloc cap{nullptr, nullptr, 0};
    cap.inner = lua_getallocf(L, &cap.innerUd);
    cap.used = size_t(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + size_t(lua_gc(L, LUA_GCCOUNTB, 0));
    lua_setallocf(L, Capped, &cap);
    if (!state.DoString(kSandbox, "=sandbox")) std::abort();
    state.AddLoader(&BxLuaScriptMng::LuaBXResourcesFileLoader);

    lua_sethook(L, CountHook, LUA_MASKCOUNT, kHookEvery);
    const bool ran = state.RunModule("main");
    // Lua's own binary signature starts with ESC: such a chunk never compiles.
    const size_t skip = g_script.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    if (ran && g_script.size() > skip && g_script[skip] == '\x1b') std::abort();
    lua_sethook(L, nullptr, 0, 0);
    lua_setallocf(L, cap.inner, cap.innerUd);  // the state is closed with the allocator it was made with
    return 0;
}
