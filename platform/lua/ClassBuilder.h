#pragma once
// Registers native classes with a Lua state under their full dotted names.
//
//   lua::ClassBuilder<Shop>(state, "BX.Shop.Shop")
//       .Base<Building>()                 // first; the base is registered already
//       .Constructor<>()                  // Shop() from Lua: BX.Shop.Shop()
//       .Constructor<int, std::string>()  // overloads are told apart by argument count
//       .Method("Open", &Shop::Open)      // shop:Open(...)
//       .Method("Open", &Shop::OpenAt)    // another argument count
//       .Static("Find", &Shop::Find)      // BX.Shop.Shop.Find(...)
//       .Property("name", &Shop::name)    // data member: read and write
//       .Property("Level", &Shop::Level, &Shop::SetLevel)
//       .StaticProperty("Count", &Shop::Count);
//   lua::EnumBuilder(state, "BX.Shop.Kind").Value("Small", 0).Value("Big", 1);
//
// A class registered already can be extended later with more methods and properties
// (the extension methods other libraries give an engine type):
//   lua::ClassBuilder<engine::Camera>(state, lua::kExtend).Method("Shake", &Shake);
// The new members also reach the classes registered earlier that derive from it, unless
// such a class has a member of that name itself.
//
// Calling with an argument count that no overload takes, with an argument of the wrong
// kind, or on a destroyed object raises a Lua error in the script. Methods and
// properties are inherited; statics are found through the base class too. A class with
// no members is a plain named table that scripts can name but not call.
#include <lua.hpp>

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/lua/LuaState.h"
#include "platform/lua/LuaStack.h"

namespace lua {

// One callable overload. Invoke reads its arguments from index `first` on (a method's
// self is at index 1), calls, pushes its result and returns the number of results, or
// pushes an error message and returns -1. It never raises a Lua error and never throws,
// so the caller can raise the error once no native frame with live objects is left.
struct Invoker {
    int arity = 0;
    const char* name = "";         // the callable's full name, for messages
    const ClassInfo* owner = nullptr;  // the class that registered it
    virtual ~Invoker() = default;
    virtual int Invoke(lua_State* L, int first) noexcept = 0;
};

struct OverloadSet {
    std::string name;  // "BX.Shop.Shop.Open", for messages
    const ClassInfo* owner = nullptr;
    int skip = 0;  // values before the arguments: the self, or the class table of a call
    std::vector<Invoker*> overloads;

    int Dispatch(lua_State* L) noexcept;
};

struct Property {
    std::string name;
    Invoker* get = nullptr;  // arity 0
    Invoker* set = nullptr;  // arity 1, value at index 3 (as __newindex gives it)
};

namespace detail {

// How a parameter is read from the stack and handed to the callee.
template <class A, class = void>
struct Arg {
    using Store = std::remove_cv_t<std::remove_reference_t<A>>;
    static constexpr const char* kName = Stack<Store>::kName;
    static bool Read(lua_State* L, int idx, Store& s) { return Stack<Store>::Get(L, idx, s); }
    static Store& Pass(Store& s) { return s; }
};

template <class T>
constexpr bool kIsObjectType = std::is_class_v<T> && requires { Stack<T>::kByValue; };

// Registered objects by reference: read as a pointer that must not be nil.
template <class A>
struct Arg<A, std::enable_if_t<std::is_reference_v<A> && kIsObjectType<std::remove_cvref_t<A>>>> {
    using T = std::remove_cvref_t<A>;
    using Store = T*;
    static constexpr const char* kName = "object";
    static bool Read(lua_State* L, int idx, Store& s) { return Stack<T*>::Get(L, idx, s) && s != nullptr; }
    static T& Pass(Store& s) { return *s; }
};

template <class R>
void PushResult(lua_State* L, R&& r) {
    using T = std::remove_cvref_t<R>;
    if constexpr (std::is_lvalue_reference_v<R> && kIsObjectType<T>)
        Stack<T*>::Push(L, &r);
    else
        Stack<T>::Push(L, r);
}

void PushArgError(lua_State* L, int idx, int argNumber, const char* expected, const char* fn);
void PushExceptionError(lua_State* L, const char* fn, const char* what);

template <class F>
struct Fn;
template <class R, class... A>
struct Fn<R (*)(A...)> {
    using Ret = R;
    using Args = std::tuple<A...>;
};
template <class R, class... A>
struct Fn<R (*)(A...) noexcept> : Fn<R (*)(A...)> {};
template <class R, class C, class... A>
struct Fn<R (C::*)(A...)> {
    using Ret = R;
    using Class = C;
    using Args = std::tuple<A...>;
};
template <class R, class C, class... A>
struct Fn<R (C::*)(A...) const> : Fn<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct Fn<R (C::*)(A...) noexcept> : Fn<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct Fn<R (C::*)(A...) const noexcept> : Fn<R (C::*)(A...)> {};

// Lambdas and other callables: their call operator, as a free function.
template <class F>
struct Callable : Callable<decltype(&F::operator())> {};
template <class R, class C, class... A>
struct Callable<R (C::*)(A...) const> {
    using Ret = R;
    using Args = std::tuple<A...>;
};
template <class R, class C, class... A>
struct Callable<R (C::*)(A...)> : Callable<R (C::*)(A...) const> {};
template <class R, class C, class... A>
struct Callable<R (C::*)(A...) const noexcept> : Callable<R (C::*)(A...) const> {};
template <class R, class... A>
struct Callable<R (*)(A...)> : Fn<R (*)(A...)> {};
template <class R, class... A>
struct Callable<R (*)(A...) noexcept> : Fn<R (*)(A...)> {};

template <class Tuple>
struct Tail;
template <class H, class... T>
struct Tail<std::tuple<H, T...>> {
    using Type = std::tuple<T...>;
};

enum class Self { None, Member, FirstArg };

// Calls f with arguments from the stack. Self::Member: f is a member pointer of T;
// Self::FirstArg: f takes the object (T& or T*) first.
template <class T, Self kSelf, class F, class R, class ArgsTuple>
struct CallInvoker;

template <class T, Self kSelf, class F, class R, class... A>
struct CallInvoker<T, kSelf, F, R, std::tuple<A...>> final : Invoker {
    F fn;
    const ClassInfo* selfClass = nullptr;

    explicit CallInvoker(F f) : fn(std::move(f)) { arity = static_cast<int>(sizeof...(A)); }

    int Invoke(lua_State* L, int first) noexcept override { return Run(L, first, std::index_sequence_for<A...>{}); }

    template <size_t... I>
    int Run(lua_State* L, int first, std::index_sequence<I...>) noexcept {
        T* self = nullptr;
        if constexpr (kSelf != Self::None) {
            ObjectError err;
            void* p = ToObject(L, 1, selfClass, &err);
            if (!p) {
                PushObjectError(L, 1, 0, selfClass, err);
                return -1;
            }
            self = static_cast<T*>(p);
        }
        std::tuple<typename Arg<A>::Store...> store{};
        int bad = 0;
        (void)((Arg<A>::Read(L, first + static_cast<int>(I), std::get<I>(store)) || (bad = static_cast<int>(I) + 1, false)) && ...);
        if (bad) {
            static constexpr const char* kNames[] = {Arg<A>::kName..., ""};
            PushArgError(L, first + bad - 1, bad, kNames[bad - 1], name);
            return -1;
        }
        try {
            if constexpr (std::is_void_v<R>) {
                Call(self, store, std::index_sequence<I...>{});
                return 0;
            } else {
                PushResult<R>(L, Call(self, store, std::index_sequence<I...>{}));
                return 1;
            }
        } catch (const std::exception& e) {
            PushExceptionError(L, name, e.what());
        } catch (...) {
            PushExceptionError(L, name, "unknown exception");
        }
        return -1;
    }

    template <size_t... I>
    decltype(auto) Call(T* self, std::tuple<typename Arg<A>::Store...>& store, std::index_sequence<I...>) {
        if constexpr (kSelf == Self::Member) {
            return (self->*fn)(Arg<A>::Pass(std::get<I>(store))...);
        } else if constexpr (kSelf == Self::FirstArg) {
            using First = std::tuple_element_t<0, typename Callable<F>::Args>;
            if constexpr (std::is_pointer_v<First>)
                return fn(self, Arg<A>::Pass(std::get<I>(store))...);
            else
                return fn(*self, Arg<A>::Pass(std::get<I>(store))...);
        } else {
            (void)self;
            return fn(Arg<A>::Pass(std::get<I>(store))...);
        }
    }
};

template <class T, class... A>
struct ConstructInvoker final : Invoker {
    const ClassInfo* cls = nullptr;
    ConstructInvoker() { arity = static_cast<int>(sizeof...(A)); }

    int Invoke(lua_State* L, int first) noexcept override { return Run(L, first, std::index_sequence_for<A...>{}); }

    template <size_t... I>
    int Run(lua_State* L, int first, std::index_sequence<I...>) noexcept {
        std::tuple<typename Arg<A>::Store...> store{};
        int bad = 0;
        (void)((Arg<A>::Read(L, first + static_cast<int>(I), std::get<I>(store)) || (bad = static_cast<int>(I) + 1, false)) && ...);
        if (bad) {
            static constexpr const char* kNames[] = {Arg<A>::kName..., ""};
            PushArgError(L, first + bad - 1, bad, kNames[bad - 1], name);
            return -1;
        }
        void* mem = NewOwned(L, cls, sizeof(T), alignof(T));
        try {
            // Records take their fields in braces (parenthesised aggregate
            // initialisation is not in every compiler yet).
            T* obj;
            if constexpr (std::is_aggregate_v<T>)
                obj = new (mem) T{Arg<A>::Pass(std::get<I>(store))...};
            else
                obj = new (mem) T(Arg<A>::Pass(std::get<I>(store))...);
            CommitOwned(L, -1, obj);
            return 1;
        } catch (const std::exception& e) {
            PushExceptionError(L, name, e.what());
        } catch (...) {
            PushExceptionError(L, name, "unknown exception");
        }
        return -1;
    }
};

}  // namespace detail

// Selects the extending constructor of ClassBuilder.
struct ExtendTag {};
inline constexpr ExtendTag kExtend{};

class ClassBuilderBase {
protected:
    ClassBuilderBase(LuaState& state, const std::type_info& type, std::string_view fullName);
    ClassBuilderBase(LuaState& state, const std::type_info& type, ExtendTag);
    void SetBase(const std::type_info& base, void* (*toBase)(void*));
    void AddMethod(std::string_view name, std::unique_ptr<Invoker> inv);
    void AddStatic(std::string_view name, std::unique_ptr<Invoker> inv);
    void AddConstructor(std::unique_ptr<Invoker> inv);
    void AddProperty(std::string_view name, std::unique_ptr<Invoker> get, std::unique_ptr<Invoker> set, bool isStatic);
    // Copies the member `key` of the table `ref` (a ClassInfo table reference) into the
    // same table of every registered class derived from this one that lacks it.
    void Propagate(int ClassInfo::*ref, const std::string& key);

    LuaState& state_;
    ClassInfo* cls_ = nullptr;
    bool extending_ = false;
};

namespace detail {
// The getter of a write-only property: reading it raises a Lua error.
struct WriteOnlyGetter final : Invoker {
    int Invoke(lua_State* L, int first) noexcept override;
};
}  // namespace detail

template <class T>
class ClassBuilder : ClassBuilderBase {
public:
    ClassBuilder(LuaState& state, std::string_view fullName) : ClassBuilderBase(state, typeid(T), fullName) {
        if (!cls_) return;
        if constexpr (std::is_destructible_v<T>)
            cls_->destroy = [](void* p) { static_cast<T*>(p)->~T(); };
        if constexpr (std::is_base_of_v<engine::Object, T>) {
            cls_->fromEngine = [](engine::Object* o) -> void* { return static_cast<T*>(o); };
            cls_->toEngine = [](void* p) -> engine::Object* { return static_cast<T*>(p); };
            cls_->isInstance = [](engine::Object* o) { return dynamic_cast<T*>(o) != nullptr; };
        }
    }

    // Reopens the registered class T to add members (logged and inert when T is not
    // registered). Base, Constructor and LongLived do nothing here.
    ClassBuilder(LuaState& state, ExtendTag tag) : ClassBuilderBase(state, typeid(T), tag) {}

    // Must come first: the members of the base are copied into this class.
    template <class B>
    ClassBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        SetBase(typeid(B), [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); });
        return *this;
    }

    // Plain objects of this class stay valid for the life of the state (singletons).
    ClassBuilder& LongLived() {
        if (cls_ && !extending_) cls_->longLived = true;
        return *this;
    }

    template <class... A>
    ClassBuilder& Constructor() {
        static_assert(alignof(T) <= alignof(std::max_align_t));
        auto inv = std::make_unique<detail::ConstructInvoker<T, A...>>();
        inv->cls = cls_;
        AddConstructor(std::move(inv));
        return *this;
    }

    // A member function of T (or of a base), or a callable taking T& / T* first.
    template <class F>
    ClassBuilder& Method(std::string_view name, F f) {
        AddMethod(name, MakeMethod(std::move(f)));
        return *this;
    }

    template <class F>
    ClassBuilder& Static(std::string_view name, F f) {
        AddStatic(name, MakeStatic(std::move(f)));
        return *this;
    }

    // A data member (read and write), or a getter alone (read-only).
    template <class G>
    ClassBuilder& Property(std::string_view name, G g) {
        if constexpr (std::is_member_object_pointer_v<G>) {
            auto get = MakeMethod([g](T& self) -> decltype(auto) { return (self.*g); });
            using M = std::remove_cvref_t<decltype(std::declval<T&>().*g)>;
            auto set = MakeMethod([g](T& self, const M& v) { self.*g = v; });
            AddProperty(name, std::move(get), std::move(set), false);
        } else {
            AddProperty(name, MakeMethod(std::move(g)), nullptr, false);
        }
        return *this;
    }
    template <class G, class S>
    ClassBuilder& Property(std::string_view name, G g, S s) {
        AddProperty(name, MakeMethod(std::move(g)), MakeMethod(std::move(s)), false);
        return *this;
    }
    // A property scripts can only write; reading it raises "property 'X' of C is
    // write-only".
    template <class S>
    ClassBuilder& WriteOnlyProperty(std::string_view name, S s) {
        AddProperty(name, std::make_unique<detail::WriteOnlyGetter>(), MakeMethod(std::move(s)), false);
        return *this;
    }
    template <class G>
    ClassBuilder& StaticProperty(std::string_view name, G g) {
        if constexpr (std::is_pointer_v<G> && !std::is_function_v<std::remove_pointer_t<G>>) {
            // A pointer to a static variable: read and write.
            using M = std::remove_cv_t<std::remove_pointer_t<G>>;
            AddProperty(name, MakeStatic([g]() -> const M& { return *g; }), MakeStatic([g](const M& v) { *g = v; }),
                        true);
        } else {
            AddProperty(name, MakeStatic(std::move(g)), nullptr, true);
        }
        return *this;
    }
    template <class G, class S>
    ClassBuilder& StaticProperty(std::string_view name, G g, S s) {
        AddProperty(name, MakeStatic(std::move(g)), MakeStatic(std::move(s)), true);
        return *this;
    }

private:
    template <class F>
    auto MakeMethod(F f) {
        if constexpr (std::is_member_function_pointer_v<F>) {
            using Tr = detail::Fn<F>;
            using I = detail::CallInvoker<T, detail::Self::Member, F, typename Tr::Ret, typename Tr::Args>;
            auto inv = std::make_unique<I>(std::move(f));
            inv->selfClass = cls_;
            return inv;
        } else {
            using Tr = detail::Callable<F>;
            using I = detail::CallInvoker<T, detail::Self::FirstArg, F, typename Tr::Ret,
                                          typename detail::Tail<typename Tr::Args>::Type>;
            auto inv = std::make_unique<I>(std::move(f));
            inv->selfClass = cls_;
            return inv;
        }
    }
    template <class F>
    auto MakeStatic(F f) {
        using Tr = detail::Callable<F>;
        using I = detail::CallInvoker<T, detail::Self::None, F, typename Tr::Ret, typename Tr::Args>;
        return std::make_unique<I>(std::move(f));
    }
};

// Integers under a dotted name: scripts read BX.Shop.Kind.Big == 1.
class EnumBuilder {
public:
    EnumBuilder(LuaState& state, std::string_view fullName);
    EnumBuilder& Value(std::string_view name, int64_t value);

private:
    LuaTable table_;
};

// A table at a dotted name, created with its parents when missing (existing tables are
// kept). Returns the table.
LuaTable EnsureNamespace(LuaState& state, std::string_view fullName);

}  // namespace lua
