/*
 * Builds class definitions out of scripted functions and gives those functions type-checked access
 * to their call arguments. The setters store members by name and return the definition itself, so
 * calls chain. The typed accessors read through Arg, and a mismatch throws a Java exception naming
 * class, method and argument index.
 */
#include "platform/android/ClassDef.h"

#include <algorithm>

namespace android {
namespace {

// One shared null that outlives every call, so Arg can return a reference even past the end of
// args.
const Value& NullValue() {
    static const Value kNull;
    return kNull;
}

[[noreturn]] void BadArgument(const Call& call, size_t i, const char* wanted) {
    throw JavaException("java.lang.IllegalArgumentException",
                        std::string(call.className) + "." + std::string(call.method) + ": argument " + std::to_string(i) +
                            " is " + call.Arg(i).TypeName() + ", not " + wanted);
}

}  // namespace

std::string CanonicalClassName(std::string_view name) {
    std::string out(name);
    std::replace(out.begin(), out.end(), '/', '.');
    return out;
}

const Value& Call::Arg(size_t i) const { return i < args.size() ? args[i] : NullValue(); }

std::string Call::StringArg(size_t i) const {
    // With two arguments, index 2 reads the shared null and gives an empty string instead of
    // throwing.
    const Value& v = Arg(i);
    if (v.IsNull()) return {};
    if (auto s = v.AsString()) return *s;
    BadArgument(*this, i, "java.lang.String");
}

int32_t Call::IntArg(size_t i) const {
    if (auto n = Arg(i).AsInt()) return *n;
    BadArgument(*this, i, "int");
}

bool Call::BoolArg(size_t i) const {
    if (auto b = Arg(i).AsBool()) return *b;
    BadArgument(*this, i, "boolean");
}

ObjectPtr Call::ObjectArg(size_t i) const {
    const Value& v = Arg(i);
    if (v.IsNull()) return nullptr;
    if (auto o = v.AsObject()) return o;
    BadArgument(*this, i, "an object");
}

Method Returns(Value value) {
    // Captured by value: the method outlives this call, so a reference to the parameter would
    // dangle.
    return [value](Call&) { return value; };
}

Method Throws(std::string javaClass, std::string message) {
    return [javaClass, message](Call&) -> Value { throw JavaException(javaClass, message); };
}

ClassDef::ClassDef(std::string_view name, std::string_view super)
    : name_(CanonicalClassName(name)), super_(CanonicalClassName(super)) {}

ClassDef& ClassDef::Static(std::string field, Value initial) {
    statics_[std::move(field)] = std::move(initial);
    return *this;
}

ClassDef& ClassDef::StaticMethod(std::string name, Method method) {
    // A name holds one function: registering it again replaces the earlier one, so overloads must
    // be told apart inside it.
    staticMethods_[std::move(name)] = std::move(method);
    return *this;
}

ClassDef& ClassDef::InstanceMethod(std::string name, Method method) {
    methods_[std::move(name)] = std::move(method);
    return *this;
}

ClassDef& ClassDef::Constructor(Method method) {
    constructor_ = std::move(method);
    return *this;
}

}  // namespace android
