#include "platform/lua/LuaState.h"

#include <exception>

#include "platform/engine/Log.h"
#include "platform/lua/ClassBuilder.h"

namespace lua {
namespace {

LuaState* g_main = nullptr;

void LogError(std::string_view prefix, std::string_view text) {
    std::string line("[Lua] ");
    line.append(prefix);
    line.append(text);
    engine::Log::Error(line);
}

int Panic(lua_State* L) {
    const char* msg = lua_tostring(L, -1);
    LogError("unprotected error: ", msg ? msg : "(no message)");
    return 0;  // Lua aborts after this
}

// load and loadfile with the mode forced to text: bytecode is never compiled, since a
// malformed binary chunk can corrupt memory.
// Calls the original loader (upvalue 1) with the caller's arguments, the mode argument at
// position modeArg forced to "t": only text chunks compile.
int CallTextOnly(lua_State* L, int modeArg) {
    int n = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    for (int i = 1; i < modeArg; ++i) {
        if (i <= n)
            lua_pushvalue(L, i);
        else
            lua_pushnil(L);
    }
    lua_pushliteral(L, "t");
    int nargs = modeArg;
    if (n > modeArg) {
        lua_pushvalue(L, modeArg + 1);  // the environment
        ++nargs;
    }
    lua_call(L, nargs, LUA_MULTRET);
    return lua_gettop(L) - n;
}

int LoadTextOnly(lua_State* L) { return CallTextOnly(L, 3); }  // load(chunk, name, mode, env)
int LoadFileTextOnly(lua_State* L) { return CallTextOnly(L, 2); }  // loadfile(name, mode, env)

int DoFileTextOnly(lua_State* L) {
    const char* fname = luaL_optstring(L, 1, nullptr);
    lua_settop(L, 1);
    if (luaL_loadfilex(L, fname, "t") != LUA_OK) return lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - 1;
}

// The searcher's work. Returns the number of results, or -1 with the error message on
// top; its native locals are gone before the caller raises the error.
int SearchModuleBody(lua_State* L) noexcept {
    size_t len = 0;
    const char* name = lua_tolstring(L, 1, &len);
    if (!name) {
        lua_pushliteral(L, "\n\tno module name given to the script loader");
        return 1;
    }
    std::optional<std::string> bytes = LuaState::From(L)->LoadModuleBytes(std::string_view(name, len));
    if (!bytes) {
        lua_pushfstring(L, "\n\tno script '%s' from the script loader", name);
        return 1;
    }
    std::string chunkName = "@";
    chunkName.append(name, len);
    if (LoadText(L, *bytes, chunkName.c_str()) != LUA_OK) {
        lua_pushfstring(L, "error loading module '%s':\n\t%s", name, lua_tostring(L, -1));
        return -1;
    }
    lua_pushstring(L, name);
    return 2;
}

int SearchModule(lua_State* L) {
    int n = SearchModuleBody(L);
    if (n < 0) return lua_error(L);
    return n;
}

void ReplaceWithTextOnly(lua_State* L, const char* name, lua_CFunction fn, bool wrapsOriginal) {
    lua_pushglobaltable(L);
    if (wrapsOriginal) {
        lua_getfield(L, -1, name);
        lua_pushcclosure(L, fn, 1);
    } else {
        lua_pushcfunction(L, fn);
    }
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

// package.searchers becomes { preload, the script loader }: the file-system searchers
// are removed, so modules come only from preload and from the host's loaders (never
// bytecode files or shared objects from the working directory).
void InstallSearcher(lua_State* L) {
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "searchers");
    lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, -1));
    for (lua_Integer i = n; i >= 2; --i) {
        lua_pushnil(L);
        lua_rawseti(L, -2, i);
    }
    lua_pushcfunction(L, SearchModule);
    lua_rawseti(L, -2, 2);
    lua_pop(L, 2);
}

// (root or nil, path) -> the value; nil when a link is nil.
int PathGet(lua_State* L) {
    size_t len = 0;
    const char* path = lua_tolstring(L, 2, &len);
    if (lua_isnil(L, 1))
        lua_pushglobaltable(L);
    else
        lua_pushvalue(L, 1);
    size_t start = 0;
    for (;;) {
        if (lua_isnil(L, -1)) return 1;
        size_t dot = start;
        while (dot < len && path[dot] != '.') ++dot;
        lua_pushlstring(L, path + start, dot - start);
        lua_gettable(L, -2);
        lua_remove(L, -2);
        if (dot >= len) return 1;
        start = dot + 1;
    }
}

// (root or nil, path, value): missing intermediate tables are created.
int PathSet(lua_State* L) {
    size_t len = 0;
    const char* path = lua_tolstring(L, 2, &len);
    if (lua_isnil(L, 1))
        lua_pushglobaltable(L);
    else
        lua_pushvalue(L, 1);
    size_t start = 0;
    for (;;) {
        size_t dot = start;
        while (dot < len && path[dot] != '.') ++dot;
        lua_pushlstring(L, path + start, dot - start);
        if (dot >= len) {
            lua_pushvalue(L, 3);
            lua_settable(L, -3);
            return 0;
        }
        lua_pushvalue(L, -1);
        lua_gettable(L, -3);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushvalue(L, -2);  // key
            lua_pushvalue(L, -2);  // new table
            lua_settable(L, -5);
        }
        lua_remove(L, -2);  // key
        lua_remove(L, -2);  // parent
        start = dot + 1;
    }
}

int Collect(lua_State* L) {
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}

}  // namespace

LuaState::LuaState() : life_(std::make_shared<StateLife>()) {
    L_ = luaL_newstate();
    if (!L_) {
        LogError("", "could not create a Lua state");
        return;
    }
    *static_cast<LuaState**>(lua_getextraspace(L_)) = this;
    lua_atpanic(L_, Panic);
    luaL_openlibs(L_);
    ReplaceWithTextOnly(L_, "load", LoadTextOnly, true);
    ReplaceWithTextOnly(L_, "loadfile", LoadFileTextOnly, true);
    ReplaceWithTextOnly(L_, "dofile", DoFileTextOnly, false);
    InstallSearcher(L_);

    lua_newtable(L_);
    lua_createtable(L_, 0, 1);
    lua_pushliteral(L_, "v");
    lua_setfield(L_, -2, "__mode");
    lua_setmetatable(L_, -2);
    objectCacheRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);
    // Weak too: a borrowed box the scripts dropped is collected as before (nothing can
    // use it any more, so there is nothing to release).
    lua_newtable(L_);
    lua_createtable(L_, 0, 1);
    lua_pushliteral(L_, "v");
    lua_setfield(L_, -2, "__mode");
    lua_setmetatable(L_, -2);
    borrowedBoxesRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);

    life_->L = L_;
    if (!g_main) g_main = this;
}

LuaState::~LuaState() {
    if (g_main == this) g_main = nullptr;
    life_->L = nullptr;  // handles outliving the state release nothing from now on
    if (L_) lua_close(L_);
}

LuaState* LuaState::Main() { return g_main; }

void LuaState::AddLoader(Loader loader) {
    if (loader) loaders_.push_back(std::move(loader));
}

std::optional<std::string> LuaState::LoadModuleBytes(std::string_view name) {
    for (auto& loader : loaders_) {
        try {
            if (auto bytes = loader(name)) return bytes;
        } catch (const std::exception& e) {
            LogError("script loader failed: ", e.what());
        } catch (...) {
            LogError("script loader failed", "");
        }
    }
    return std::nullopt;
}

bool LuaState::RunModule(std::string_view name) {
    if (!L_) return false;
    int mark = BeginCall();
    lua_getglobal(L_, "require");
    lua_pushlstring(L_, name.data(), name.size());
    return ProtectedCall(L_, 1, 0, mark);
}

bool LuaState::DoString(std::string_view code, std::string_view chunkName) {
    if (!L_) return false;
    std::string name(chunkName);
    if (LoadText(L_, code, name.c_str()) != LUA_OK) {
        const char* msg = lua_tostring(L_, -1);
        LogError("", msg ? msg : "(load error)");
        lua_pop(L_, 1);
        return false;
    }
    return ProtectedCall(L_, 0, 0);
}

void LuaState::PushPath(std::string_view path) {
    lua_pushcfunction(L_, PathGet);
    lua_pushnil(L_);
    lua_pushlstring(L_, path.data(), path.size());
    if (!ProtectedCall(L_, 2, 1)) lua_pushnil(L_);
}

bool LuaState::SetPathFromTop(std::string_view path) {
    int value = lua_gettop(L_);
    lua_pushcfunction(L_, PathSet);
    lua_pushnil(L_);
    lua_pushlstring(L_, path.data(), path.size());
    lua_pushvalue(L_, value);
    bool ok = ProtectedCall(L_, 3, 0);
    lua_settop(L_, value - 1);
    return ok;
}

BX::ScriptValue LuaState::Get(std::string_view path) {
    if (!L_) return {};
    PushPath(path);
    BX::ScriptValue v = ReadScriptValue(L_, -1);
    lua_pop(L_, 1);
    return v;
}

LuaTable LuaState::GetTable(std::string_view path) {
    if (!L_) return {};
    PushPath(path);
    LuaTable t;
    if (lua_type(L_, -1) == LUA_TTABLE) t = LuaTable(L_, -1);
    lua_pop(L_, 1);
    return t;
}

LuaFunction LuaState::GetFunction(std::string_view path) {
    if (!L_) return {};
    PushPath(path);
    LuaFunction f;
    if (lua_type(L_, -1) == LUA_TFUNCTION) f = LuaFunction(L_, -1);
    lua_pop(L_, 1);
    return f;
}

void LuaState::FullCollect() {
    if (!L_) return;
    // A finalizer that raises an error stops the collection; the pending finalizers run
    // on the next attempt.
    for (int attempt = 0; attempt < 8; ++attempt) {
        lua_pushcfunction(L_, Collect);
        if (ProtectedCall(L_, 0, 0)) return;
    }
}

int LuaState::MemoryKb() const { return L_ ? lua_gc(L_, LUA_GCCOUNT, 0) : 0; }

void LuaState::ReleaseFrom(int mark) { ReleaseBorrowed(L_, borrowed_, static_cast<size_t>(mark)); }

void LuaState::NoteBorrowed(void* ptr) { borrowed_.push_back(ptr); }

ClassInfo* LuaState::FindClass(const std::type_info& type) const {
    auto it = classes_.find(std::type_index(type));
    return it == classes_.end() ? nullptr : it->second.get();
}

ClassInfo* LuaState::AddClass(const std::type_info& type, std::string name) {
    auto& slot = classes_[std::type_index(type)];
    if (!slot) {
        slot = std::make_unique<ClassInfo>();
        slot->type = &type;
        slot->name = std::move(name);
    }
    return slot.get();
}

OverloadSet* LuaState::NewOverloadSet(std::string name, bool isMethod) {
    auto set = std::make_unique<OverloadSet>();
    set->name = std::move(name);
    set->skip = isMethod ? 1 : 0;
    overloads_.push_back(std::move(set));
    return overloads_.back().get();
}

Invoker* LuaState::Keep(std::unique_ptr<Invoker> invoker) {
    invokers_.push_back(std::move(invoker));
    return invokers_.back().get();
}

Property* LuaState::Keep(std::unique_ptr<Property> property) {
    properties_.push_back(std::move(property));
    return properties_.back().get();
}

}  // namespace lua
