#pragma once
// Native objects as Lua userdata. One userdata per object: a weak cache in the registry
// maps the object's key to its userdata, so pushing an object twice gives the same value.
//
// Three kinds of object reach a script:
// - owned: made by a registered constructor; the userdata holds the object and the
//   collector destroys it;
// - engine objects: the userdata holds a weak handle (slot, generation); once the object
//   is destroyed every use raises a Lua error;
// - plain native objects, by address: valid while the native-to-Lua call that pushed them
//   runs, then released (a later use raises a Lua error); classes marked long-lived
//   (singletons, managers) stay valid for the life of the state.
#include <lua.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace engine {
class Object;
}

namespace lua {

struct OverloadSet;
struct Property;

struct ClassInfo {
    std::string name;  // full dotted name
    const std::type_info* type = nullptr;
    const ClassInfo* base = nullptr;
    void* (*toBase)(void*) = nullptr;                  // this class's pointer to its base's
    void (*destroy)(void*) = nullptr;                  // destroys an owned object
    void* (*fromEngine)(engine::Object*) = nullptr;    // set for engine object classes
    engine::Object* (*toEngine)(void*) = nullptr;
    bool (*isInstance)(engine::Object*) = nullptr;     // engine classes: the object is one
    bool longLived = false;
    int metaRef = LUA_NOREF;   // instance metatable
    int tableRef = LUA_NOREF;  // class table
    int methodsRef = LUA_NOREF, gettersRef = LUA_NOREF, settersRef = LUA_NOREF;
    int staticGettersRef = LUA_NOREF, staticSettersRef = LUA_NOREF;
    std::unordered_map<std::string, OverloadSet*> methods;  // inherited ones included
    std::unordered_map<std::string, OverloadSet*> statics;
    OverloadSet* constructors = nullptr;

    bool IsA(const ClassInfo* other) const;
};

enum class BoxKind : uint8_t { Owned, Pointer, Engine };

// The userdata payload. An owned object follows the box in the same block.
struct Box {
    const ClassInfo* cls;
    void* ptr;  // owned and plain objects; null once released
    uint32_t slot;
    uint32_t generation;
    BoxKind kind;
};

enum class ObjectError { None, NotObject, WrongClass, Destroyed };

// The box at idx when it is one of ours, else nullptr.
Box* ToBox(lua_State* L, int idx);
// The object at idx as a pointer to class want (nullptr with the reason on failure).
void* ToObject(lua_State* L, int idx, const ClassInfo* want, ObjectError* err);
// The live object of a box as a pointer of its own class, or nullptr.
void* BoxObject(const Box& box);
// Pushes an error text for a failed ToObject: "bad argument #2 (X expected, got Y)".
void PushObjectError(lua_State* L, int idx, int argNumber, const ClassInfo* want, ObjectError err);

// Pushes a plain object (nil for nullptr or an unregistered class, logged).
void PushPointer(lua_State* L, const ClassInfo* cls, void* ptr);
// Pushes an engine object by its handle.
void PushEngineObject(lua_State* L, const ClassInfo* cls, uint32_t slot, uint32_t generation);
// Pushes a new owned userdata and returns the storage for the object; the caller
// constructs it there and then calls CommitOwned (which caches it).
void* NewOwned(lua_State* L, const ClassInfo* cls, size_t size, size_t align);
void CommitOwned(lua_State* L, int idx, void* object);

// The class for a type: the registered class of the dynamic type when it is known,
// else of the static type; nullptr when neither is registered.
const ClassInfo* FindClass(lua_State* L, const std::type_info& type);

// Shared owners of engine objects (assets held by shared_ptr): the userdata at idx keeps
// one owner reference for as long as it lives, so an asset a script holds stays alive;
// OwnerOf gives it back (nullptr when the userdata keeps none).
void KeepOwner(lua_State* L, int idx, std::shared_ptr<engine::Object> owner);
std::shared_ptr<engine::Object> OwnerOf(lua_State* L, int idx);

// Marks an object's box released (a plain object that native code is about to free).
void ForgetObject(lua_State* L, void* ptr);

// For class metatables: the key naming their ClassInfo, the collector and tostring.
const void* ClassKey();
int BoxGc(lua_State* L);
int BoxToString(lua_State* L);

// Sets the released state on every box of a plain object pushed since the call began.
void ReleaseBorrowed(lua_State* L, std::vector<void*>& borrowed, size_t from);

}  // namespace lua
