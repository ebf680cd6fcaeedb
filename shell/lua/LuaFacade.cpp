/*
 * Calls functions of the scripts' bridge table by name and turns their results into native values.
 * A call hashes the name once, asks the cache, and goes to the bridge table only for a name not
 * seen since it was bound; the handle found then runs under a traceback handler. The state, the
 * bridge and the cache are static, so all callers share them. Init must have bound the bridge
 * before a call can reach a script, and Clear returns everything to the unbound state.
 */
#include "shell/lua/LuaFacade.h"

#include <cstring>

#include "foundation/debug/Debug.h"

namespace varnelo::Lua {
namespace {

// The copy allows a load from any address; reading through a cast pointer would need aligned text.
inline uint64_t Load8(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

inline uint64_t Load4(const char* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

// Folds the high half into the low one before and after the multiply, because the table takes its
// index from the lowest bits alone.
inline uint64_t Mix(uint64_t h) {
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 32;
    return h;
}

// Bridge names are short (10 to 25 bytes): a few overlapping word loads, no byte loop.
inline uint64_t HashName(std::string_view name) {
    const char* p = name.data();
    size_t n = name.size();
    uint64_t a, b;
    // A 20-byte name gives a = bytes 0 to 7 and b = bytes 12 to 19, and the loop runs once, for
    // bytes 8 to 15. No load reaches past the end.
    if (n >= 8) {
        a = Load8(p);
        b = Load8(p + n - 8);
        for (size_t i = 8; i + 8 < n; i += 8) a = (a ^ Load8(p + i)) * 0x9E3779B97F4A7C15ull;
    } else if (n >= 4) {
        a = Load4(p);
        b = Load4(p + n - 4);
    } else {
        // One to three bytes: first, middle and last, which may be the same byte. "a" and "aa"
        // give the same a, and only the length added to b below tells them apart. An empty name
        // must not read p at all.
        a = n ? (static_cast<uint64_t>(static_cast<unsigned char>(p[0])) |
                 static_cast<uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8 |
                 static_cast<uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16)
              : 0;
        b = 0;
    }
    return Mix((a * 0xBF58476D1CE4E5B9ull) ^ (b + n) * 0x94D049BB133111EBull);
}

// Equal bytes, by overlapping word compares.
inline bool SameName(const char* a, const char* b, size_t n) {
    if (n >= 8) {
        // Stops before the final word, which the return compares from the end; for 8 bytes the
        // loop does not run.
        for (size_t i = 0; i + 8 < n; i += 8)
            if (Load8(a + i) != Load8(b + i)) return false;
        return Load8(a + n - 8) == Load8(b + n - 8);
    }
    // For 4 to 7 bytes the two words overlap and together cover the name.
    if (n >= 4) return Load4(a) == Load4(b) && Load4(a + n - 4) == Load4(b + n - 4);
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace

lua::LuaState* LuaFacade::s_LuaMainState = nullptr;
lua::LuaTable LuaFacade::s_LuaBridge;
LuaFacade::FuncDict LuaFacade::s_LuaFuncDict;

// --- the look-up cache ---------------------------------------------------------------

uint64_t LuaFacade::FuncDict::Hash(std::string_view name) { return HashName(name); }

// Probes slot after slot from the hash's own place. The loop ends because the table is at most
// half full, so an empty slot is always met. A null result has two meanings: with found set the
// name is a cached miss, without it the name is not cached.
inline const lua::LuaFunction* LuaFacade::FuncDict::Find(std::string_view name, uint64_t hash, bool& found) const {
    found = false;
    if (slots_.empty()) return nullptr;
    size_t mask = slots_.size() - 1;
    for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
        const Entry* e = slots_[i];
        if (!e) return nullptr;
        // The sizes must match before SameName runs, since it reads that many bytes from both
        // names. The hash test first spares most byte compares.
        if (e->hash == hash && e->name.size() == name.size() && SameName(e->name.data(), name.data(), name.size())) {
            found = true;
            return e->fn.IsValid() ? &e->fn : nullptr;
        }
    }
}

// Doubles the slots and places the entries again from their stored hashes. Sizes go 64, 128, 256,
// so size - 1 stays usable as a bit mask.
void LuaFacade::FuncDict::Grow() {
    std::vector<Entry*> slots(slots_.empty() ? 64 : slots_.size() * 2, nullptr);
    size_t mask = slots.size() - 1;
    for (const auto& e : entries_) {
        size_t i = static_cast<size_t>(e->hash) & mask;
        while (slots[i]) i = (i + 1) & mask;
        slots[i] = e.get();
    }
    slots_.swap(slots);
}

// Does not look for an existing entry, so call it only after Find missed the name, and with the
// same hash. Each entry has its own allocation, which keeps the returned handle in place when the
// vectors grow.
const lua::LuaFunction* LuaFacade::FuncDict::Add(std::string_view name, uint64_t hash, lua::LuaFunction fn) {
    // Must run before the entry is stored: Grow places everything in entries_, so the new one
    // would get a second slot. The 32nd name still fits in 64 slots (64 > 64 is false); the 33rd
    // makes 66 and grows to 128.
    if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
    entries_.push_back(std::make_unique<Entry>(Entry{hash, std::string(name), std::move(fn)}));
    Entry* e = entries_.back().get();
    size_t mask = slots_.size() - 1;
    size_t i = static_cast<size_t>(hash) & mask;
    while (slots_[i]) i = (i + 1) & mask;
    slots_[i] = e;
    return e->fn.IsValid() ? &e->fn : nullptr;
}

void LuaFacade::FuncDict::Clear() {
    slots_.clear();
    entries_.clear();
}

// --- the facade ------------------------------------------------------------------------

void LuaFacade::Init() {
    lua::LuaState* state = lua::LuaState::Main();
    if (!state) {
        BX::Debug::LogError("[LuaManager] Lua Environment is Not initialized!");
        return;
    }
    s_LuaMainState = state;
    // When this comes back empty, IsBound stays false and GetLuaFunction keeps answering null
    // without caching.
    s_LuaBridge = state->GetTable(LuaBridgeClassName);  // nothing when it is not a table
}

const lua::LuaFunction* LuaFacade::GetLuaFunction(std::string_view method) {
    uint64_t hash = HashName(method);
    bool found;
    const lua::LuaFunction* fn = s_LuaFuncDict.Find(method, hash, found);
    if (found) return fn;
    if (!s_LuaBridge) return nullptr;  // unbound: nothing is cached
    // A name the bridge lacks is stored too, with an invalid handle, which Add and later Find
    // calls report as null.
    return s_LuaFuncDict.Add(method, hash, s_LuaBridge.GetFunction(method));
}

size_t LuaFacade::CachedNames() { return s_LuaFuncDict.size(); }

void LuaFacade::LogFailure(std::string_view method, std::string_view error) {
    BX::Debug::LogErrorFormat("[LuaManager] Failed to call method {0}, error: {1}", method, error);
}

// Used by CallMethodAs, which reads the result straight from the stack as its own type. The caller
// must pop two values after true and none after false.
bool LuaFacade::PushCall(const lua::LuaFunction& fn, std::string_view method, std::span<const BX::ScriptValue> param,
                         lua_State*& L) {
    int nargs = static_cast<int>(param.size());
    int mark;
    if (!fn.PrepareCall(nargs, L, mark)) {
        LogFailure(method, fn.IsValid() ? "the Lua stack cannot take the arguments" : "the Lua state is closed");
        return false;
    }
    for (const auto& v : param) lua::PushScriptValueInline(L, v);
    // An error inside the script is logged by the binding with its traceback.
    if (!lua::CallWithHandler(L, -(nargs + 2), nargs, 1, mark)) {
        lua_pop(L, 1);  // the handler
        return false;
    }
    return true;
}

BX::ScriptValue LuaFacade::CallMethod(std::string_view method) { return CallMethod(method, {}); }

BX::ScriptValue LuaFacade::CallMethod(std::string_view method, std::span<const BX::ScriptValue> param) {
    const lua::LuaFunction* fn = GetLuaFunction(method);
    if (!fn) return {};
    // PushCall's work in line: bridge calls come with every map drag and click.
    int nargs = static_cast<int>(param.size());
    lua_State* L;
    int mark;
    if (!fn->PrepareCall(nargs, L, mark)) {
        LogFailure(method, fn->IsValid() ? "the Lua stack cannot take the arguments" : "the Lua state is closed");
        return {};
    }
    for (const auto& v : param) lua::PushScriptValueInline(L, v);
    // Asks for exactly one result, so a function that returns nothing still leaves a nil to read
    // below. On an error the message stands in that place.
    int status = lua_pcall(L, nargs, 1, -(nargs + 2));
    if (status != LUA_OK) lua::ReportCallError(L);  // the error inside the script, with its traceback
    // Closes what PrepareCall opened and must run on both outcomes, hence before the early return.
    lua::LuaState::From(L)->EndCall(mark);
    if (status != LUA_OK) {
        lua_pop(L, 1);  // the handler
        return {};
    }
    BX::ScriptValue result;
    // Nil keeps the default result and booleans are read here; other types go through the general
    // reader.
    switch (lua_type(L, -1)) {
        case LUA_TNIL: break;
        case LUA_TBOOLEAN: result = BX::ScriptValue(lua_toboolean(L, -1) != 0); break;
        default: result = lua::ReadScriptValue(L, -1); break;
    }
    lua_pop(L, 2);  // the result and the handler
    return result;
}

// Handles from GetLuaFunction must not be used after this. Names are looked up afresh once Init
// has bound a bridge again.
void LuaFacade::Clear() {
    s_LuaMainState = nullptr;
    s_LuaBridge = lua::LuaTable();
    s_LuaFuncDict.Clear();
}

}  // namespace varnelo::Lua
