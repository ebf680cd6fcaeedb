/*
 * Turns native objects into userdata and back. A push looks in the cache table first, by address
 * or by slot and generation, and makes a new Box only on a miss. A read goes through ToBox, which
 * knows a box by its metatable, and BoxObject, which yields the live pointer; ToObject then casts
 * it up the base classes. Borrowed pointers are also listed by position in a second registry
 * table, so ReleaseBorrowed can null their boxes later. An owned object needs NewOwned,
 * construction and CommitOwned, in that order.
 */
#include "platform/lua/LuaObject.h"

#include <new>
#include <string>

#include "platform/engine/Handle.h"
#include "platform/engine/Log.h"
#include "platform/lua/LuaState.h"

namespace lua {
namespace {

// The key under which a class metatable names its ClassInfo.
char kClassKey;

// Lua hashes an integer key by its low bits, so the slot (distinct for live objects)
// goes there; generations are mostly small and alike, and in the low bits they put
// every object into one hash chain.
lua_Integer EngineKey(uint32_t slot, uint32_t generation) {
    // Slot 5 of generation 2 gives 0x200000005; the same slot in generation 3 gives another key,
    // so a reused slot does not find the box of its former object.
    return static_cast<lua_Integer>((static_cast<uint64_t>(generation) << 32) | slot);
}

void PushCache(lua_State* L) { lua_rawgeti(L, LUA_REGISTRYINDEX, LuaState::From(L)->objectCacheRef()); }

Box* NewBox(lua_State* L, const ClassInfo* cls, size_t extra) {
    auto* box = static_cast<Box*>(lua_newuserdata(L, sizeof(Box) + extra));
    *box = Box{cls, nullptr, 0, 0, BoxKind::Pointer};
    // The metatable goes on after the fields are filled in, so BoxGc never meets an uninitialised
    // box.
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls->metaRef);
    lua_setmetatable(L, -2);
    return box;
}

// Rounds the box size up to a multiple of align: for a 32-byte Box, align 8 gives 32 and align 64
// gives (32 + 63) / 64 * 64 = 64.
size_t OwnedOffset(size_t align) { return (sizeof(Box) + align - 1) / align * align; }

void LogMissingClass(const char* what) {
    engine::Log::Error(std::string("[Lua] no class is registered for the native type ") + what);
}

}  // namespace

const void* ClassKey() { return &kClassKey; }

bool ClassInfo::IsA(const ClassInfo* other) const {
    if (!other) return false;
    for (const ClassInfo* c = this; c; c = c->base)
        if (c == other) return true;
    return false;
}

Box* ToBox(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TUSERDATA || !lua_getmetatable(L, idx)) return nullptr;
    bool ours = lua_rawgetp(L, -1, &kClassKey) == LUA_TLIGHTUSERDATA;
    // Both the metatable and the looked-up value go before idx is used again, since a negative idx
    // would otherwise point at another slot.
    lua_pop(L, 2);
    return ours ? static_cast<Box*>(lua_touserdata(L, idx)) : nullptr;
}

// An engine box keeps no pointer: its handle is looked up on each call, so the result must not be
// kept past a point where the object may be destroyed.
void* BoxObject(const Box& box) {
    if (box.kind != BoxKind::Engine) return box.ptr;
    engine::Object* o = engine::detail::LookupObject(box.slot, box.generation);
    return o && box.cls->fromEngine ? box.cls->fromEngine(o) : nullptr;
}

void* ToObject(lua_State* L, int idx, const ClassInfo* want, ObjectError* err) {
    Box* box = ToBox(L, idx);
    if (!box) {
        *err = ObjectError::NotObject;
        return nullptr;
    }
    // Liveness is tested before the class, so a destroyed object of the wrong class is reported as
    // Destroyed.
    void* p = BoxObject(*box);
    if (!p) {
        *err = ObjectError::Destroyed;
        return nullptr;
    }
    const ClassInfo* c = box->cls;
    while (c && c != want) {
        // The pointer is adjusted at each step up, because a base subobject may lie at another
        // address than the derived object. A null want matches no class and ends as WrongClass.
        p = c->toBase ? c->toBase(p) : p;
        c = c->base;
    }
    if (!c) {
        *err = ObjectError::WrongClass;
        return nullptr;
    }
    *err = ObjectError::None;
    return p;
}

void PushObjectError(lua_State* L, int idx, int argNumber, const ClassInfo* want, ObjectError err) {
    const char* wanted = want ? want->name.c_str() : "registered object";
    Box* box = ToBox(L, idx);
    const char* got = box ? box->cls->name.c_str() : luaL_typename(L, idx);
    if (err == ObjectError::Destroyed) {
        lua_pushfstring(L, "attempt to use a destroyed %s object", got);
    } else if (argNumber == 0) {
        lua_pushfstring(L, "bad self (%s expected, got %s); call methods with ':'", wanted, got);
    } else {
        lua_pushfstring(L, "bad argument #%d (%s expected, got %s)", argNumber, wanted, got);
    }
}

void PushPointer(lua_State* L, const ClassInfo* cls, void* ptr) {
    if (!ptr || !cls) {
        if (ptr) LogMissingClass("(pointer)");
        lua_pushnil(L);
        return;
    }
    // Engine classes go by handle even when pushed by pointer, so both routes share one userdata
    // and the box is not released as a borrowed one.
    if (cls->toEngine) {
        engine::Object* o = cls->toEngine(ptr);
        PushEngineObject(L, cls, o->HandleSlot(), o->HandleGeneration());
        return;
    }
    PushCache(L);
    if (lua_rawgetp(L, -1, ptr) == LUA_TUSERDATA) {
        auto* box = static_cast<Box*>(lua_touserdata(L, -1));
        // A cached box is reused only if it still holds this address and its class is related to
        // cls. Otherwise a new box is made and overwrites the cache entry.
        if (box->ptr == ptr && (box->cls->IsA(cls) || cls->IsA(box->cls))) {
            if (cls->IsA(box->cls)) box->cls = cls;  // now known as the more derived class
            lua_remove(L, -2);
            return;
        }
    }
    lua_pop(L, 1);
    Box* box = NewBox(L, cls, 0);
    box->ptr = ptr;
    lua_pushvalue(L, -1);
    lua_rawsetp(L, -3, ptr);
    lua_remove(L, -2);
    if (!cls->longLived) {
        // The box itself is kept for the release: the cache has one entry per address, and
        // an object of another class at the same address (a first member) takes it over.
        LuaState* state = LuaState::From(L);
        lua_rawgeti(L, LUA_REGISTRYINDEX, state->borrowedBoxesRef());
        lua_pushvalue(L, -2);
        // ReleaseBorrowed pairs borrowed[i] with key i + 1, so the key has to be taken before
        // NoteBorrowed adds the pointer.
        lua_rawseti(L, -2, static_cast<lua_Integer>(state->BeginCall()) + 1);
        lua_pop(L, 1);
        state->NoteBorrowed(ptr);
    }
}

void PushEngineObject(lua_State* L, const ClassInfo* cls, uint32_t slot, uint32_t generation) {
    if (!cls) {
        LogMissingClass("(engine object)");
        lua_pushnil(L);
        return;
    }
    // Integer keys cannot clash with the light userdata keys of plain and owned objects, so one
    // cache table serves them all.
    lua_Integer key = EngineKey(slot, generation);
    PushCache(L);
    if (lua_rawgeti(L, -1, key) == LUA_TUSERDATA) {
        auto* box = static_cast<Box*>(lua_touserdata(L, -1));
        // The class only moves towards the more derived one; pushing the object again as its base
        // leaves the box as it is.
        if (cls->IsA(box->cls)) box->cls = cls;
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    Box* box = NewBox(L, cls, 0);
    box->kind = BoxKind::Engine;
    box->slot = slot;
    box->generation = generation;
    lua_pushvalue(L, -1);
    lua_rawseti(L, -3, key);
    lua_remove(L, -2);
}

void* NewOwned(lua_State* L, const ClassInfo* cls, size_t size, size_t align) {
    size_t offset = OwnedOffset(align);
    // The extra bytes are the padding after the box plus the object, so the whole block is offset
    // + size. The box's ptr stays null until CommitOwned, and BoxGc therefore skips storage whose
    // constructor never finished.
    Box* box = NewBox(L, cls, offset - sizeof(Box) + size);
    box->kind = BoxKind::Owned;
    return reinterpret_cast<char*>(box) + offset;
}

void CommitOwned(lua_State* L, int idx, void* object) {
    idx = lua_absindex(L, idx);
    auto* box = static_cast<Box*>(lua_touserdata(L, idx));
    box->ptr = object;
    PushCache(L);
    lua_pushvalue(L, idx);
    lua_rawsetp(L, -2, object);
    lua_pop(L, 1);
}

const ClassInfo* FindClass(lua_State* L, const std::type_info& type) { return LuaState::From(L)->FindClass(type); }

// Releases the entries from index from onwards and leaves those of outer calls alone: with five
// entries and from 3, it clears entries 3 and 4 (keys 4 and 5) and shrinks the list to three.
void ReleaseBorrowed(lua_State* L, std::vector<void*>& borrowed, size_t from) {
    if (borrowed.size() <= from) return;
    PushCache(L);
    int cache = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, LuaState::From(L)->borrowedBoxesRef());
    int boxes = cache + 1;
    for (size_t i = from; i < borrowed.size(); ++i) {
        void* ptr = borrowed[i];
        auto key = static_cast<lua_Integer>(i) + 1;
        if (lua_rawgeti(L, boxes, key) == LUA_TUSERDATA) {
            auto* box = static_cast<Box*>(lua_touserdata(L, -1));
            // PushPointer may have retyped the box to a long-lived class since it was listed; such
            // a box keeps its pointer.
            if (box->kind == BoxKind::Pointer && !box->cls->longLived) {
                box->ptr = nullptr;
                // The cache entry is cleared only if it still holds this very box, as another box
                // may have taken over the address.
                lua_rawgetp(L, cache, ptr);
                bool cached = lua_rawequal(L, -1, -2);
                lua_pop(L, 1);
                if (cached) {
                    lua_pushnil(L);
                    lua_rawsetp(L, cache, ptr);
                }
            }
        }
        lua_pop(L, 1);
        lua_pushnil(L);
        lua_rawseti(L, boxes, key);
    }
    lua_pop(L, 2);
    borrowed.resize(from);
}

void ForgetObject(lua_State* L, void* ptr) {
    PushCache(L);
    if (lua_rawgetp(L, -1, ptr) == LUA_TUSERDATA) {
        auto* box = static_cast<Box*>(lua_touserdata(L, -1));
        // Only plain boxes are released here; nulling an owned box would make BoxGc skip its
        // destructor.
        if (box->kind == BoxKind::Pointer) {
            box->ptr = nullptr;
            lua_pushnil(L);
            lua_rawsetp(L, -3, ptr);
        }
    }
    lua_pop(L, 2);
}

namespace {

using Owner = std::shared_ptr<engine::Object>;

int OwnerGc(lua_State* L) {
    // Lua frees the block without running C++ destructors, so the shared reference has to be
    // dropped by hand.
    static_cast<Owner*>(lua_touserdata(L, 1))->~Owner();
    return 0;
}

// The metatable of the owner keepers, made once per state.
void PushOwnerMeta(lua_State* L) {
    static const char key = 0;
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &key) == LUA_TTABLE) return;
    lua_pop(L, 1);
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, OwnerGc);
    lua_setfield(L, -2, "__gc");
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &key);
}

}  // namespace

void KeepOwner(lua_State* L, int idx, std::shared_ptr<engine::Object> owner) {
    idx = lua_absindex(L, idx);
    Box* box = ToBox(L, idx);
    if (!box || box->kind != BoxKind::Engine || !owner) return;
    if (lua_getuservalue(L, idx) == LUA_TUSERDATA) {
        lua_pop(L, 1);
        return;  // one keeper per userdata is enough
    }
    lua_pop(L, 1);
    // The shared_ptr is constructed before the metatable is attached, or OwnerGc could run on raw
    // memory.
    new (lua_newuserdata(L, sizeof(Owner))) Owner(std::move(owner));
    PushOwnerMeta(L);
    lua_setmetatable(L, -2);
    lua_setuservalue(L, idx);
}

std::shared_ptr<engine::Object> OwnerOf(lua_State* L, int idx) {
    // The box check comes first because the user value of a foreign userdata need not be an Owner.
    if (!ToBox(L, idx)) return nullptr;
    Owner out;
    if (lua_getuservalue(L, idx) == LUA_TUSERDATA) out = *static_cast<Owner*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return out;
}

int BoxGc(lua_State* L) {
    auto* box = static_cast<Box*>(lua_touserdata(L, 1));
    if (box && box->kind == BoxKind::Owned && box->ptr && box->cls->destroy) {
        void* p = box->ptr;
        // Cleared before destroy runs, so a use of the box during or after destruction finds no
        // object and a second call does nothing.
        box->ptr = nullptr;
        box->cls->destroy(p);
    }
    return 0;
}

int BoxToString(lua_State* L) {
    Box* box = ToBox(L, 1);
    if (!box) {
        lua_pushliteral(L, "object");
        return 1;
    }
    void* p = BoxObject(*box);
    if (p)
        lua_pushfstring(L, "%s: %p", box->cls->name.c_str(), p);
    else
        lua_pushfstring(L, "%s: (destroyed)", box->cls->name.c_str());
    return 1;
}

}  // namespace lua
