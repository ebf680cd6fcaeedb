/*
 * Forwards calls and field accesses on class and object handles to a Runtime, after checking that
 * the handle is still live, and unboxes the Values that come back. A class handle holds a name and
 * an object handle holds a shared object; each keeps a plain pointer to its runtime, so the
 * runtime must outlive both. Disposal sets a flag in that one handle and leaves a record, while
 * copies of the handle carry their own flag.
 */
#include "platform/android/JavaClass.h"

#include "platform/android/ClassDef.h"
#include "platform/android/Runtime.h"

namespace android {
namespace {

[[noreturn]] void BadCast(const Value& v, const char* wanted) {
    throw JavaException("java.lang.ClassCastException", v.TypeName() + " cannot be cast to " + wanted);
}

}  // namespace

bool AsBool(const Value& v) {
    if (auto b = v.AsBool()) return *b;
    BadCast(v, "boolean");
}

int32_t AsInt(const Value& v) {
    if (auto i = v.AsInt()) return *i;
    BadCast(v, "int");
}

// Accepts an int as well and widens it, so a boxed int 5 reads as the long 5; AsInt has no such
// fallback in the other direction.
int64_t AsLong(const Value& v) {
    if (auto l = v.AsLong()) return *l;
    if (auto i = v.AsInt()) return *i;
    BadCast(v, "long");
}

float AsFloat(const Value& v) {
    if (auto f = v.AsFloat()) return *f;
    BadCast(v, "float");
}

std::string AsString(const Value& v) {
    // Null has to be settled first: past this line a Value that yields no string counts as a bad
    // cast.
    if (v.IsNull()) return {};
    if (auto s = v.AsString()) return *s;
    BadCast(v, "java.lang.String");
}

Bytes AsBytes(const Value& v) {
    if (v.IsNull()) return {};
    if (auto b = v.AsBytes()) return *b;
    BadCast(v, "byte[]");
}

ObjectPtr AsObject(const Value& v) {
    if (v.IsNull()) return nullptr;
    if (auto o = v.AsObject()) return o;
    BadCast(v, "java.lang.Object");
}

// ---- JavaClass ----

JavaClass::JavaClass(std::string_view name) : JavaClass(name, Runtime::Get()) {}

JavaClass::JavaClass(std::string_view name, Runtime& runtime) : runtime_(&runtime), name_(CanonicalClassName(name)) {
    // Called for its exception and its record alone; nothing is kept from it, so later calls find
    // the class by name again.
    runtime_->FindClass(name_);
}

void JavaClass::CheckLive() const {
    if (disposed_) throw JavaException("java.lang.IllegalStateException", "class handle " + name_ + " is disposed");
}

Value JavaClass::GetStatic(std::string_view field) const {
    CheckLive();
    return runtime_->GetStaticField(name_, field);
}

void JavaClass::SetStatic(std::string_view field, Value value) const {
    CheckLive();
    runtime_->SetStaticField(name_, field, std::move(value));
}

Value JavaClass::CallStatic(std::string_view method, std::vector<Value> args, std::string_view signature) const {
    CheckLive();
    return runtime_->CallStatic(name_, method, std::move(args), signature);
}

ObjectPtr JavaClass::New(std::vector<Value> args) const {
    CheckLive();
    return runtime_->NewObject(name_, std::move(args));
}

void JavaClass::Dispose() {
    if (disposed_) return;
    disposed_ = true;
    // Id 0 marks a class handle, since object ids start at 1.
    runtime_->RecordDispose(name_, 0);
}

// ---- JavaObject ----

JavaObject::JavaObject(ObjectPtr object) : JavaObject(std::move(object), Runtime::Get()) {}

JavaObject::JavaObject(ObjectPtr object, Runtime& runtime) : runtime_(&runtime), object_(std::move(object)) {}

JavaObject JavaObject::New(std::string_view cls, std::vector<Value> args) {
    Runtime& runtime = Runtime::Get();
    return JavaObject(runtime.NewObject(cls, std::move(args)), runtime);
}

void JavaObject::CheckLive() const {
    // Disposal is tested first, so a disposed handle that also holds null reports
    // IllegalStateException.
    if (disposed_) throw JavaException("java.lang.IllegalStateException", "object handle is disposed");
    if (!object_ || !runtime_) throw JavaException("java.lang.NullPointerException", "null object handle");
}

Value JavaObject::Call(std::string_view method, std::vector<Value> args, std::string_view signature) const {
    CheckLive();
    return runtime_->CallMethod(object_, object_->className, method, std::move(args), signature);
}

// The object's own class chain is still searched before cls, so an override there wins over the
// method of cls.
Value JavaObject::CallVia(std::string_view cls, std::string_view method, std::vector<Value> args,
                          std::string_view signature) const {
    CheckLive();
    return runtime_->CallMethod(object_, cls, method, std::move(args), signature);
}

Value JavaObject::Get(std::string_view field) const {
    CheckLive();
    return runtime_->GetObjectField(object_, field);
}

void JavaObject::Set(std::string_view field, Value value) const {
    CheckLive();
    runtime_->SetObjectField(object_, field, std::move(value));
}

void JavaObject::Dispose() {
    if (disposed_ || !object_ || !runtime_) {
        // A handle without an object is marked disposed too but leaves no record, as it has no
        // class name or id to give.
        disposed_ = true;
        return;
    }
    disposed_ = true;
    runtime_->RecordDispose(object_->className, object_->id);
}

}  // namespace android
