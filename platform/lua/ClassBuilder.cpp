/*
 * Exposes native classes to Lua in two phases. While building, the Add methods fill five registry
 * tables per class (methods, getters, setters, static getters, static setters) and the class
 * table. At run time the metatable closures search those same tables through their upvalues, so
 * members added later are visible at once. Calls pass from CallThunk or StaticCall through
 * OverloadSet::Dispatch to one Invoker; a result of -1 means a message is on the stack for the
 * outer C function to raise. A base needs its members before a derived class copies them.
 */
#include "platform/lua/ClassBuilder.h"

#include "platform/engine/Log.h"

namespace lua {
namespace {

void LogError(const std::string& text) { engine::Log::Error("[Lua] " + text); }

// luaL_ref pops the new table and pins it in the registry, so the stack is unchanged and the table
// lives until the reference is released.
int NewRef(lua_State* L) {
    lua_newtable(L);
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

// Overloaded callables: upvalue 1 is the OverloadSet.
int CallThunk(lua_State* L) {
    auto* set = static_cast<OverloadSet*>(lua_touserdata(L, lua_upvalueindex(1)));
    int n = set->Dispatch(L);
    // The message is already on top of the stack. lua_error does not return and may jump past
    // destructors, so it is called here, where only plain pointers are live.
    if (n < 0) return lua_error(L);
    return n;
}

// The property that the key (argument 2) names in the table at upvalue `table`, or null;
// the stack is left as it was.
Property* FindProperty(lua_State* L, int table) {
    lua_pushvalue(L, 2);
    // lua_rawget returns the type of what it pushed; a missing key gives nil and so null.
    // Properties are stored as light userdata, so the pointer does not depend on the popped stack
    // slot.
    Property* prop = lua_rawget(L, lua_upvalueindex(table)) == LUA_TLIGHTUSERDATA
                         ? static_cast<Property*>(lua_touserdata(L, -1))
                         : nullptr;
    lua_pop(L, 1);
    return prop;
}

// Instance __index (self, key): upvalues methods, getters.
int InstanceIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    // Methods are tried first, so a method hides a property of the same name. Inherited members
    // were copied into these tables, so no walk up the bases is needed.
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) return 1;
    lua_pop(L, 1);
    if (Property* prop = FindProperty(L, 2)) {
        if (prop->get->Invoke(L, 3) < 0) return lua_error(L);
        return 1;
    }
    lua_pushnil(L);
    return 1;
}

// Instance __newindex (self, key, value): upvalues setters, getters, ClassInfo.
int InstanceNewIndex(lua_State* L) {
    if (Property* prop = FindProperty(L, 1)) {
        // The setters table only receives properties that have a setter, so set is not null here.
        // Index 3 is the assigned value.
        if (prop->set->Invoke(L, 3) < 0) return lua_error(L);
        return 0;
    }
    lua_pushvalue(L, 2);
    // With no setter found, a getter under the same key tells a read-only property from an unknown
    // one.
    bool readOnly = lua_rawget(L, lua_upvalueindex(2)) != LUA_TNIL;
    lua_pop(L, 1);
    auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(3)));
    // luaL_tolstring also gives text for keys that are not strings, and leaves it on the stack,
    // which keeps the pointer valid for the message.
    const char* key = luaL_tolstring(L, 2, nullptr);
    if (readOnly) return luaL_error(L, "property '%s' of %s is read-only", key, cls->name.c_str());
    return luaL_error(L, "%s has no property '%s'", cls->name.c_str(), key);
}

// Class table __index (table, key): upvalues static getters, ClassInfo.
int StaticIndex(lua_State* L) {
    if (Property* prop = FindProperty(L, 1)) {
        if (prop->get->Invoke(L, 3) < 0) return lua_error(L);
        return 1;
    }
    auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
    if (!cls->base) {
        lua_pushnil(L);
        return 1;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls->base->tableRef);
    lua_pushvalue(L, 2);
    // A non-raw get, so a key missing there triggers the base's own StaticIndex. With C deriving
    // from B and B from A, a lookup in C goes on to B and then A.
    lua_gettable(L, -2);
    return 1;
}

// Class table __newindex (table, key, value): upvalues static setters, static getters,
// ClassInfo. Keys that are not static properties are stored in the table.
int StaticNewIndex(lua_State* L) {
    if (Property* prop = FindProperty(L, 1)) {
        if (prop->set->Invoke(L, 3) < 0) return lua_error(L);
        return 0;
    }
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(2)) != LUA_TNIL) {
        auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(3)));
        return luaL_error(L, "property '%s' of %s is read-only", luaL_tolstring(L, 2, nullptr), cls->name.c_str());
    }
    lua_pop(L, 1);
    lua_settop(L, 3);
    // Must be raw: an ordinary set on the absent key would call this function again.
    lua_rawset(L, 1);
    return 0;
}

// Class table __call (table, ...): upvalue ClassInfo.
int StaticCall(lua_State* L) {
    auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (!cls->constructors) return luaL_error(L, "%s has no constructor", cls->name.c_str());
    int n = cls->constructors->Dispatch(L);
    if (n < 0) return lua_error(L);
    return n;
}

// Copies every key of table `from` that `to` lacks (both registry refs).
void InheritTable(lua_State* L, int fromRef, int toRef) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, toRef);
    lua_rawgeti(L, LUA_REGISTRYINDEX, fromRef);
    lua_pushnil(L);
    // Each pass must leave just the key on top for lua_next. Inside the loop, with the key copied
    // for the lookup, `to` is at -5; a key it already has wins over the inherited one.
    while (lua_next(L, -2)) {
        lua_pushvalue(L, -2);
        if (lua_rawget(L, -5) == LUA_TNIL) {
            lua_pop(L, 1);
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, -5);
        } else {
            lua_pop(L, 2);
        }
    }
    lua_pop(L, 2);
}

// Upvalues are numbered in push order: the tables of `refs` from 1, then `extra` if not null. Refs
// {setters, getters} with a ClassInfo give 1, 2 and 3, which the function must match. `table` must
// be an absolute index, since the pushes shift relative ones.
void SetClosure(lua_State* L, int table, const char* field, lua_CFunction fn, std::initializer_list<int> refs,
                const void* extra) {
    for (int ref : refs) lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    int n = static_cast<int>(refs.size());
    if (extra) {
        lua_pushlightuserdata(L, const_cast<void*>(extra));
        ++n;
    }
    lua_pushcclosure(L, fn, n);
    lua_setfield(L, table, field);
}

}  // namespace

int OverloadSet::Dispatch(lua_State* L) noexcept {
    // For a constructor call with two arguments the top is 3 and skip is 1, so argc is 2 and
    // reading starts at index 2. A skip of 1 with an empty stack gives -1, which matches no
    // overload.
    int argc = lua_gettop(L) - skip;
    for (Invoker* inv : overloads)
        if (inv->arity == argc) return inv->Invoke(L, 1 + skip);
    // A table is left out because a constructor call has its class table at index 1, which is not
    // a bad self.
    if (skip == 1 && owner && lua_type(L, 1) != LUA_TTABLE) {
        // Most often a method called with '.': report the self rather than the count.
        ObjectError err;
        if (!ToObject(L, 1, owner, &err)) {
            PushObjectError(L, 1, 0, owner, err);
            return -1;
        }
    }
    lua_pushfstring(L, "no overload of '%s' takes %d argument(s)", name.c_str(), argc);
    return -1;
}

namespace detail {

// `idx` is the stack position and `argNumber` the position the script sees: a method's second
// argument is at index 3 but reported as #2.
void PushArgError(lua_State* L, int idx, int argNumber, const char* expected, const char* fn) {
    const char* got = luaL_typename(L, idx);
    // Lua's own type name would only say userdata for a boxed object, so the class name is given,
    // or the fact that its object is gone.
    if (Box* box = ToBox(L, idx)) got = BoxObject(*box) ? box->cls->name.c_str() : "destroyed object";
    lua_pushfstring(L, "bad argument #%d to '%s' (%s expected, got %s)", argNumber, fn, expected, got);
}

void PushExceptionError(lua_State* L, const char* fn, const char* what) {
    lua_pushfstring(L, "'%s' failed: %s", fn, what);
}

}  // namespace detail

// Every early return leaves cls_ null, which turns the later calls on this builder into no-ops.
ClassBuilderBase::ClassBuilderBase(LuaState& state, const std::type_info& type, std::string_view fullName)
    : state_(state) {
    lua_State* L = state.L();
    if (!L) return;
    if (fullName.empty()) {
        LogError("a class needs a name");
        return;
    }
    // A record whose metaRef is still LUA_NOREF does not count as registered and may be filled in
    // here.
    if (ClassInfo* existing = state.FindClass(type); existing && existing->metaRef != LUA_NOREF) {
        LogError("class " + existing->name + " is registered twice; the second registration is ignored");
        return;
    }
    cls_ = state.AddClass(type, std::string(fullName));
    ClassInfo& c = *cls_;
    c.methodsRef = NewRef(L);
    c.gettersRef = NewRef(L);
    c.settersRef = NewRef(L);
    c.staticGettersRef = NewRef(L);
    c.staticSettersRef = NewRef(L);

    // Instance metatable.
    lua_newtable(L);
    int mt = lua_gettop(L);
    SetClosure(L, mt, "__index", InstanceIndex, {c.methodsRef, c.gettersRef}, nullptr);
    SetClosure(L, mt, "__newindex", InstanceNewIndex, {c.settersRef, c.gettersRef}, cls_);
    lua_pushcfunction(L, BoxGc);
    lua_setfield(L, mt, "__gc");
    lua_pushcfunction(L, BoxToString);
    lua_setfield(L, mt, "__tostring");
    lua_pushlstring(L, c.name.data(), c.name.size());
    lua_setfield(L, mt, "__name");
    lua_pushlightuserdata(L, cls_);
    // A light userdata key cannot collide with the string keys of the metatable.
    lua_rawsetp(L, mt, ClassKey());
    c.metaRef = luaL_ref(L, LUA_REGISTRYINDEX);

    // Class table: an existing table at the name (a namespace made for a nested class
    // registered earlier) is kept.
    LuaTable existingTable = state.GetTable(fullName);
    if (existingTable)
        existingTable.Push(L);
    else
        lua_newtable(L);
    int table = lua_gettop(L);
    lua_newtable(L);
    int tmt = lua_gettop(L);
    SetClosure(L, tmt, "__index", StaticIndex, {c.staticGettersRef}, cls_);
    SetClosure(L, tmt, "__newindex", StaticNewIndex, {c.staticSettersRef, c.staticGettersRef}, cls_);
    SetClosure(L, tmt, "__call", StaticCall, {}, cls_);
    lua_setmetatable(L, table);
    // luaL_ref pops what it stores, so a copy goes in and the table stays on top for
    // SetPathFromTop.
    lua_pushvalue(L, table);
    c.tableRef = luaL_ref(L, LUA_REGISTRYINDEX);
    if (!existingTable) state.SetPathFromTop(fullName);
    // Restores the starting height whichever branch was taken above.
    lua_settop(L, table - 1);
}

// Reuses the existing ClassInfo and its tables. extending_ then disables SetBase and
// AddConstructor and makes new instance members spread to derived classes.
ClassBuilderBase::ClassBuilderBase(LuaState& state, const std::type_info& type, ExtendTag) : state_(state) {
    if (!state.L()) return;
    ClassInfo* existing = state.FindClass(type);
    if (!existing || existing->metaRef == LUA_NOREF) {
        LogError(std::string("an extension of ") + type.name() + " comes before its class is registered; it is ignored");
        return;
    }
    cls_ = existing;
    extending_ = true;
}

void ClassBuilderBase::Propagate(int ClassInfo::*ref, const std::string& key) {
    lua_State* L = state_.L();
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls_->*ref);
    lua_getfield(L, -1, key.c_str());
    state_.ForEachClass([&](ClassInfo& d) {
        if (&d == cls_ || d.metaRef == LUA_NOREF || !d.IsA(cls_)) return;
        lua_rawgeti(L, LUA_REGISTRYINDEX, d.*ref);
        lua_getfield(L, -1, key.c_str());
        const bool has = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (!has) {
            // The stack holds this class's table, the member, then the derived table, so -2 is the
            // member. The same closure or Property pointer is shared, not duplicated.
            lua_pushvalue(L, -2);
            lua_setfield(L, -2, key.c_str());
            // Keeps the native map in step with the Lua table, so a later overload added to the
            // derived class starts from this set.
            if (ref == &ClassInfo::methodsRef) d.methods.emplace(key, cls_->methods[key]);
        }
        lua_pop(L, 1);
    });
    lua_pop(L, 2);
}

void ClassBuilderBase::SetBase(const std::type_info& base, void* (*toBase)(void*)) {
    if (!cls_ || extending_) return;
    ClassInfo* b = state_.FindClass(base);
    if (!b || b->metaRef == LUA_NOREF) {
        LogError("the base class of " + cls_->name + " is not registered; register it first");
        return;
    }
    lua_State* L = state_.L();
    cls_->base = b;
    // A base part need not start at the object's own address, so the pointer has to be converted
    // by a function.
    cls_->toBase = toBase;
    // Only pointers are copied: the overload sets stay shared with the base until AddMethod gives
    // this class its own. Statics are not copied, since StaticIndex follows the base at lookup.
    for (auto& [name, set] : b->methods) cls_->methods.emplace(name, set);
    InheritTable(L, b->methodsRef, cls_->methodsRef);
    InheritTable(L, b->gettersRef, cls_->gettersRef);
    InheritTable(L, b->settersRef, cls_->settersRef);
}

namespace {

// Adds an overload; one with the same argument count is replaced when inherited and
// refused (logged) when it was registered by this class.
void AddOverload(OverloadSet* set, Invoker* inv, const ClassInfo* cls) {
    // Points into the set's own string, so the set must outlive the invoker and keep its name
    // unchanged.
    inv->name = set->name.c_str();
    inv->owner = cls;
    for (auto*& existing : set->overloads) {
        if (existing->arity != inv->arity) continue;
        if (existing->owner == cls) {
            LogError("'" + set->name + "' already has an overload taking " + std::to_string(inv->arity) +
                     " argument(s); the second is ignored");
            return;
        }
        // If the base has Open with 0 and 1 arguments and this class adds one with 1, only the
        // latter entry is replaced. The base's set has its own vector and is unaffected.
        existing = inv;
        return;
    }
    set->overloads.push_back(inv);
}

}  // namespace

void ClassBuilderBase::AddMethod(std::string_view name, std::unique_ptr<Invoker> inv) {
    if (!cls_) return;
    lua_State* L = state_.L();
    Invoker* raw = state_.Keep(std::move(inv));
    std::string key(name);
    OverloadSet*& slot = cls_->methods[key];
    // A set owned by another class was inherited; adding to it directly would change the base too.
    // Once this class owns the set, further overloads need no new closure, because CallThunk reads
    // the set on each call.
    if (!slot || slot->owner != cls_) {
        OverloadSet* set = state_.NewOverloadSet(cls_->name + "." + key, true);
        set->owner = cls_;
        if (slot) set->overloads = slot->overloads;  // inherited overloads stay callable
        slot = set;
        lua_rawgeti(L, LUA_REGISTRYINDEX, cls_->methodsRef);
        lua_pushlightuserdata(L, set);
        lua_pushcclosure(L, CallThunk, 1);
        lua_setfield(L, -2, key.c_str());
        lua_pop(L, 1);
    }
    AddOverload(slot, raw, cls_);
    // Comes last, because Propagate copies the closure that must already be in the methods table.
    if (extending_) Propagate(&ClassInfo::methodsRef, key);
}

void ClassBuilderBase::AddStatic(std::string_view name, std::unique_ptr<Invoker> inv) {
    if (!cls_) return;
    lua_State* L = state_.L();
    Invoker* raw = state_.Keep(std::move(inv));
    std::string key(name);
    OverloadSet*& slot = cls_->statics[key];
    if (!slot) {
        slot = state_.NewOverloadSet(cls_->name + "." + key, false);
        slot->owner = cls_;
        lua_rawgeti(L, LUA_REGISTRYINDEX, cls_->tableRef);
        lua_pushstring(L, key.c_str());
        lua_pushlightuserdata(L, slot);
        lua_pushcclosure(L, CallThunk, 1);
        // Raw, because the class table's __newindex would otherwise treat the name as a possible
        // static property. Being a real field, the function is also found before __index is
        // consulted.
        lua_rawset(L, -3);
        lua_pop(L, 1);
    }
    AddOverload(slot, raw, cls_);
}

void ClassBuilderBase::AddConstructor(std::unique_ptr<Invoker> inv) {
    if (!cls_ || extending_) return;
    Invoker* raw = state_.Keep(std::move(inv));
    // Constructors are not taken from the base, so a class without its own cannot be created from
    // Lua.
    if (!cls_->constructors) {
        cls_->constructors = state_.NewOverloadSet(cls_->name, false);
        cls_->constructors->skip = 1;  // the class table comes first in __call
        cls_->constructors->owner = cls_;
    }
    AddOverload(cls_->constructors, raw, cls_);
}

void ClassBuilderBase::AddProperty(std::string_view name, std::unique_ptr<Invoker> get, std::unique_ptr<Invoker> set,
                                   bool isStatic) {
    if (!cls_) return;
    lua_State* L = state_.L();
    auto prop = std::make_unique<Property>();
    std::string key(name);
    prop->name = cls_->name + "." + key;
    prop->get = state_.Keep(std::move(get));
    // The string lives inside the heap-allocated Property, so the pointer stays valid when the
    // unique_ptr is moved into Keep.
    prop->get->name = prop->name.c_str();
    if (set) {
        prop->set = state_.Keep(std::move(set));
        prop->set->name = prop->name.c_str();
    }
    Property* raw = state_.Keep(std::move(prop));
    lua_rawgeti(L, LUA_REGISTRYINDEX, isStatic ? cls_->staticGettersRef : cls_->gettersRef);
    lua_pushlightuserdata(L, raw);
    lua_setfield(L, -2, key.c_str());
    lua_pop(L, 1);
    if (raw->set) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, isStatic ? cls_->staticSettersRef : cls_->settersRef);
        lua_pushlightuserdata(L, raw);
        lua_setfield(L, -2, key.c_str());
        lua_pop(L, 1);
    }
    // Static properties need no copying, as derived classes reach them through StaticIndex.
    if (extending_ && !isStatic) {
        Propagate(&ClassInfo::gettersRef, key);
        if (raw->set) Propagate(&ClassInfo::settersRef, key);
    }
}

namespace detail {

// AddProperty needs a getter for every property, so a write-only one gets this, whose -1 makes the
// index function raise the message.
int WriteOnlyGetter::Invoke(lua_State* L, int) noexcept {
    lua_pushfstring(L, "property '%s' is write-only", name);
    return -1;
}

}  // namespace detail

EnumBuilder::EnumBuilder(LuaState& state, std::string_view fullName)
    : table_(EnsureNamespace(state, fullName)) {}

EnumBuilder& EnumBuilder::Value(std::string_view name, int64_t value) {
    lua_State* L = table_.state();
    if (!L) return *this;
    table_.Push(L);
    // Pushed with its length because a string_view need not end in a null character. Adding the
    // same name again overwrites the earlier value.
    lua_pushlstring(L, name.data(), name.size());
    lua_pushinteger(L, static_cast<lua_Integer>(value));
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return *this;
}

LuaTable EnsureNamespace(LuaState& state, std::string_view fullName) {
    lua_State* L = state.L();
    if (!L) return {};
    if (LuaTable t = state.GetTable(fullName)) return t;
    lua_newtable(L);
    // One copy is for SetPathFromTop to store under the name, the other for the returned LuaTable.
    lua_pushvalue(L, -1);
    state.SetPathFromTop(fullName);
    LuaTable t(L, -1);
    lua_pop(L, 1);
    return t;
}

}  // namespace lua
