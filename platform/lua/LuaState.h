#pragma once
// The Lua state and what native code does with it: load modules through a host-supplied
// loader, run code, read and write globals by dotted path, and collect garbage.
//
// Every entry point is main-thread only and never throws: a failure is logged through
// engine::Log and gives the neutral result (false, nil, an empty handle).
#include <lua.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/lua/LuaRef.h"
#include "platform/script/ScriptFunction.h"

namespace lua {

struct ClassInfo;
struct Invoker;
struct OverloadSet;
struct Property;

// Gives the bytes of a module's script, or nothing when this loader has no such module.
// The name is the one given to `require` ("ui.shop.main"); mapping it to a path is the
// loader's business.
using Loader = std::function<std::optional<std::string>(std::string_view moduleName)>;

class LuaState {
public:
    // Opens a state with the standard libraries, the text-only loaders and the module
    // searcher. The first state created while none is main becomes the main state.
    LuaState();
    ~LuaState();
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    // The main state, or nullptr when none exists.
    static LuaState* Main();
    static bool MainExists() { return Main() != nullptr; }
    // The LuaState that owns L (also for coroutines of that state: a new thread copies
    // the main thread's extra space, where the constructor stored the owner).
    static LuaState* From(lua_State* L) { return *static_cast<LuaState**>(lua_getextraspace(L)); }

    lua_State* L() const { return L_; }

    // Adds a loader after the ones already set; the first loader that has the module wins.
    void AddLoader(Loader loader);
    // Asks the loaders for a module's bytes (nothing when none has it).
    std::optional<std::string> LoadModuleBytes(std::string_view name);

    // require(name), with errors logged; false when the module failed or is missing.
    bool RunModule(std::string_view name);
    // Compiles (text only) and runs a chunk; false after logging on any error.
    bool DoString(std::string_view code, std::string_view chunkName = "=chunk");

    // Global and dotted-path access ("BX.Util.LuaUtil"), through ordinary indexing so
    // metatables are honoured. Reading a missing link gives nil.
    BX::ScriptValue Get(std::string_view path);
    template <class T>
    std::optional<T> GetAs(std::string_view path);
    // Missing intermediate tables are created. False after logging on error.
    template <class T>
    bool Set(std::string_view path, const T& value);
    LuaTable GetTable(std::string_view path);
    LuaFunction GetFunction(std::string_view path);
    // Pushes the value at the path (nil on error, logged). Leaves one value on the stack.
    void PushPath(std::string_view path);
    // Pops the top value into the path.
    bool SetPathFromTop(std::string_view path);

    // A full garbage collection.
    void FullCollect();
    // Kilobytes in use by the state.
    int MemoryKb() const;

    // Shared liveness: handles keep it and check it before touching the state.
    const std::shared_ptr<StateLife>& life() const { return life_; }

    // --- used by the binding's own parts ---------------------------------------------
    // Marks the start and end of a native-to-Lua call. Plain native objects pushed while
    // a call runs are valid only during it (unless their class is long-lived).
    int BeginCall() { return static_cast<int>(borrowed_.size()); }
    void EndCall(int mark) {
        if (static_cast<size_t>(mark) < borrowed_.size()) ReleaseFrom(mark);
    }
    void NoteBorrowed(void* ptr);
    ClassInfo* FindClass(const std::type_info& type) const;
    ClassInfo* AddClass(const std::type_info& type, std::string name);
    // Every class known to the state (registered ones have a metatable), in no order.
    template <class F>
    void ForEachClass(F&& f) const {
        for (const auto& [type, cls] : classes_) f(*cls);
    }
    OverloadSet* NewOverloadSet(std::string name, bool isMethod);
    Invoker* Keep(std::unique_ptr<Invoker> invoker);
    Property* Keep(std::unique_ptr<Property> property);
    int objectCacheRef() const { return objectCacheRef_; }
    // The boxes of the borrowed objects, in the order of borrowed_ (index i + 1).
    int borrowedBoxesRef() const { return borrowedBoxesRef_; }

private:
    void ReleaseFrom(int mark);

    lua_State* L_ = nullptr;
    std::shared_ptr<StateLife> life_;
    std::vector<Loader> loaders_;
    std::vector<void*> borrowed_;
    int objectCacheRef_ = LUA_NOREF;
    int borrowedBoxesRef_ = LUA_NOREF;
    std::unordered_map<std::type_index, std::unique_ptr<ClassInfo>> classes_;
    std::vector<std::unique_ptr<OverloadSet>> overloads_;
    std::vector<std::unique_ptr<Invoker>> invokers_;
    std::vector<std::unique_ptr<Property>> properties_;
};

}  // namespace lua

#include "platform/lua/LuaStack.h"

namespace lua {

template <class T>
std::optional<T> LuaState::GetAs(std::string_view path) {
    PushPath(path);
    T out{};
    bool ok = Stack<T>::Get(L_, -1, out);
    lua_pop(L_, 1);
    if (!ok) return std::nullopt;
    return out;
}

template <class T>
bool LuaState::Set(std::string_view path, const T& value) {
    Stack<T>::Push(L_, value);
    return SetPathFromTop(path);
}

}  // namespace lua
