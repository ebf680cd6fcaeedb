#pragma once
// Handles to the Android side, the one seam the game's platform calls go through:
// a class by name (dotted or slashed), an object of the Android side. Android-side
// failures surface as JavaException; a disposed handle throws too.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/android/JavaException.h"
#include "platform/android/Value.h"

namespace android {

class Runtime;

// Typed reads of a boxed result: a type that does not match throws
// java.lang.ClassCastException. A null string reads as "" through AsString and a null
// object as nullptr; use the Value itself to tell null apart.
bool AsBool(const Value& v);
int32_t AsInt(const Value& v);
int64_t AsLong(const Value& v);
float AsFloat(const Value& v);
std::string AsString(const Value& v);
Bytes AsBytes(const Value& v);
ObjectPtr AsObject(const Value& v);

class JavaClass {
public:
    // Finds the class; an unknown class throws java.lang.ClassNotFoundException.
    explicit JavaClass(std::string_view name);
    JavaClass(std::string_view name, Runtime& runtime);

    Value GetStatic(std::string_view field) const;
    void SetStatic(std::string_view field, Value value) const;
    Value CallStatic(std::string_view method, std::vector<Value> args = {}, std::string_view signature = {}) const;
    ObjectPtr New(std::vector<Value> args = {}) const;

    const std::string& Name() const { return name_; }
    // Releases the handle; a later use throws. A second Dispose does nothing.
    void Dispose();
    bool Disposed() const { return disposed_; }

private:
    void CheckLive() const;
    Runtime* runtime_;
    std::string name_;
    bool disposed_ = false;
};

class JavaObject {
public:
    JavaObject() = default;
    // Wraps an object the bridge returned (null allowed: every call then throws
    // java.lang.NullPointerException).
    explicit JavaObject(ObjectPtr object);
    JavaObject(ObjectPtr object, Runtime& runtime);
    // Constructs a new object of the class.
    static JavaObject New(std::string_view cls, std::vector<Value> args = {});

    Value Call(std::string_view method, std::vector<Value> args = {}, std::string_view signature = {}) const;
    // Calls a method taken from another class (e.g. a super class) on this object.
    Value CallVia(std::string_view cls, std::string_view method, std::vector<Value> args = {},
                  std::string_view signature = {}) const;
    Value Get(std::string_view field) const;
    void Set(std::string_view field, Value value) const;

    // The raw object, as a boxed argument to other calls.
    ObjectPtr Raw() const { return object_; }
    explicit operator bool() const { return object_ != nullptr && !disposed_; }
    void Dispose();
    bool Disposed() const { return disposed_; }

private:
    void CheckLive() const;
    Runtime* runtime_ = nullptr;
    ObjectPtr object_;
    bool disposed_ = false;
};

}  // namespace android
