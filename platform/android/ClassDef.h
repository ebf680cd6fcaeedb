#pragma once
// A class of the simulated Android side: static fields, static and instance methods
// and a constructor, each a scripted function. Tests and the stand-in's own classes
// are written the same way.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/android/JavaException.h"
#include "platform/android/Value.h"

namespace android {

class Runtime;

// An object of the Android side. Its fields are read and written through the Runtime
// (GetField / SetField), which guards them.
struct Object {
    Object(std::string cls, uint64_t objectId) : className(std::move(cls)), id(objectId) {}
    const std::string className;  // dotted form
    const uint64_t id;            // unique for the runtime's life, from 1

private:
    friend class Runtime;
    std::map<std::string, Value, std::less<>> fields;
};

// One call as a scripted function sees it.
struct Call {
    Runtime& runtime;
    std::string_view className;  // the class the call names
    std::string_view method;
    ObjectPtr self;  // null for static methods
    const std::vector<Value>& args;

    // The i-th argument, or null beyond the end.
    const Value& Arg(size_t i) const;
    // Typed arguments: a wrong or missing value throws java.lang.IllegalArgumentException.
    std::string StringArg(size_t i) const;  // a null string gives ""
    int32_t IntArg(size_t i) const;
    bool BoolArg(size_t i) const;
    ObjectPtr ObjectArg(size_t i) const;  // null allowed
};

using Method = std::function<Value(Call&)>;

// Scripted answers, for the common cases.
Method Returns(Value value);
Method Throws(std::string javaClass, std::string message);

class ClassDef {
public:
    // name in dotted or slashed form; super names the class whose instance methods
    // objects of this class also answer (empty: none).
    explicit ClassDef(std::string_view name, std::string_view super = {});

    ClassDef& Static(std::string field, Value initial);
    ClassDef& StaticMethod(std::string name, Method method);
    ClassDef& InstanceMethod(std::string name, Method method);
    // Runs on the new object (call.self) with the construction arguments.
    ClassDef& Constructor(Method method);

    const std::string& Name() const { return name_; }

private:
    friend class Runtime;
    std::string name_;
    std::string super_;
    std::map<std::string, Value, std::less<>> statics_;
    std::map<std::string, Method, std::less<>> staticMethods_;
    std::map<std::string, Method, std::less<>> methods_;
    Method constructor_;
};

// "android/os/Build$VERSION" and "android.os.Build$VERSION" name one class: the dotted
// form is the one kept.
std::string CanonicalClassName(std::string_view name);

}  // namespace android
