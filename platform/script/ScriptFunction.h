#pragma once
// A handle to a function of the script side, called back by native code.
// Native code stores ScriptFunctionRef values and calls them on the main thread; the
// Lua host implements ScriptFunction, tests implement it with recording callbacks.
// An unset (null) reference means "not set": callers skip it silently.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <typeinfo>
#include <variant>
#include <vector>

namespace BX {

// A native object handed to a script by address: the script side wraps it as the class
// registered for `type` (the object stays owned by native code; valid during the call
// unless its type says otherwise).
struct NativeObject {
    void* ptr = nullptr;
    const std::type_info* type = nullptr;

    template <class T>
    static NativeObject Of(T* p) {
        return NativeObject{const_cast<void*>(static_cast<const void*>(p)), &typeid(T)};
    }
};

struct ScriptValue;
using ScriptArray = std::vector<ScriptValue>;

// One value crossing to or from a script: nil, boolean, integer, number, string
// (bytes, zero bytes allowed), an array of values, or a native object.
struct ScriptValue {
    std::variant<std::monostate, bool, int64_t, double, std::string, std::shared_ptr<ScriptArray>, NativeObject> v;

    ScriptValue() = default;
    ScriptValue(std::nullptr_t) {}
    ScriptValue(bool b) : v(b) {}
    ScriptValue(int i) : v(static_cast<int64_t>(i)) {}
    ScriptValue(int64_t i) : v(i) {}
    ScriptValue(uint32_t i) : v(static_cast<int64_t>(i)) {}
    ScriptValue(double d) : v(d) {}
    ScriptValue(float f) : v(static_cast<double>(f)) {}
    ScriptValue(const char* s) : v(std::string(s)) {}
    ScriptValue(std::string s) : v(std::move(s)) {}
    ScriptValue(ScriptArray a) : v(std::make_shared<ScriptArray>(std::move(a))) {}
    ScriptValue(NativeObject o) : v(o) {}

    bool IsNil() const { return std::holds_alternative<std::monostate>(v); }
    const bool* AsBool() const { return std::get_if<bool>(&v); }
    const int64_t* AsInt() const { return std::get_if<int64_t>(&v); }
    const double* AsNumber() const { return std::get_if<double>(&v); }
    const std::string* AsString() const { return std::get_if<std::string>(&v); }
    const ScriptArray* AsArray() const {
        auto p = std::get_if<std::shared_ptr<ScriptArray>>(&v);
        return p ? p->get() : nullptr;
    }
    const NativeObject* AsNative() const { return std::get_if<NativeObject>(&v); }
};

class ScriptFunction {
public:
    virtual ~ScriptFunction() = default;
    // Calls the function with the arguments; returns false (after logging) when the
    // call failed or the script side is gone. Never throws.
    virtual bool Call(std::span<const ScriptValue> args, ScriptValue* result = nullptr) = 0;
    // False once the function can no longer be called (its state was closed).
    virtual bool IsValid() const { return true; }
};

using ScriptFunctionRef = std::shared_ptr<ScriptFunction>;

// Calls fn with the given arguments when it is set; false when unset or failed.
template <class... Args>
bool CallScript(const ScriptFunctionRef& fn, Args&&... args) {
    if (!fn || !fn->IsValid()) return false;
    const ScriptValue list[] = {ScriptValue(std::forward<Args>(args))..., ScriptValue()};
    return fn->Call(std::span<const ScriptValue>(list, sizeof...(Args)));
}

// A ScriptFunction over a native callable: what tests use in place of Lua.
class NativeScriptFunction final : public ScriptFunction {
public:
    using Fn = std::function<bool(std::span<const ScriptValue>, ScriptValue*)>;
    explicit NativeScriptFunction(Fn fn) : fn_(std::move(fn)) {}
    bool Call(std::span<const ScriptValue> args, ScriptValue* result) override {
        try {
            return fn_ ? fn_(args, result) : false;
        } catch (...) {
            return false;
        }
    }

private:
    Fn fn_;
};

// Records every call's arguments; returns true.
inline ScriptFunctionRef MakeRecordingFunction(std::shared_ptr<std::vector<std::vector<ScriptValue>>> calls) {
    return std::make_shared<NativeScriptFunction>([calls](std::span<const ScriptValue> args, ScriptValue*) {
        calls->emplace_back(args.begin(), args.end());
        return true;
    });
}

}  // namespace BX
