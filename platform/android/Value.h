#pragma once
// A boxed value crossing the Android bridge: null, bool, int, long, float, double,
// string, byte array, string array, an object of the Android side, or a runnable.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace android {

struct Object;
using ObjectPtr = std::shared_ptr<Object>;
using Bytes = std::vector<uint8_t>;
using Strings = std::vector<std::string>;  // a String[]

// What runOnUiThread runs; made by the game side, run by the Android UI thread.
struct Runnable {
    std::function<void()> run;
};
using RunnablePtr = std::shared_ptr<Runnable>;

class Value {
public:
    using Storage = std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string, Bytes, ObjectPtr, RunnablePtr, Strings>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int32_t i) : v_(i) {}
    Value(int64_t l) : v_(l) {}
    Value(float f) : v_(f) {}
    Value(double d) : v_(d) {}
    Value(const char* s) { if (s) v_ = std::string(s); }
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(Bytes b) : v_(std::move(b)) {}
    Value(Strings s) : v_(std::move(s)) {}
    Value(ObjectPtr o) { if (o) v_ = std::move(o); }
    Value(RunnablePtr r) { if (r) v_ = std::move(r); }

    bool IsNull() const { return std::holds_alternative<std::monostate>(v_); }
    const bool* AsBool() const { return std::get_if<bool>(&v_); }
    const int32_t* AsInt() const { return std::get_if<int32_t>(&v_); }
    const int64_t* AsLong() const { return std::get_if<int64_t>(&v_); }
    const float* AsFloat() const { return std::get_if<float>(&v_); }
    const double* AsDouble() const { return std::get_if<double>(&v_); }
    const std::string* AsString() const { return std::get_if<std::string>(&v_); }
    const Bytes* AsBytes() const { return std::get_if<Bytes>(&v_); }
    const Strings* AsStrings() const { return std::get_if<Strings>(&v_); }
    ObjectPtr AsObject() const {
        auto p = std::get_if<ObjectPtr>(&v_);
        return p ? *p : nullptr;
    }
    RunnablePtr AsRunnable() const {
        auto p = std::get_if<RunnablePtr>(&v_);
        return p ? *p : nullptr;
    }

    // The Java type name of the boxed value ("null", "int", "java.lang.String", ...):
    // what a cast failure names.
    std::string TypeName() const;
    // A short readable form for call records and logs.
    std::string Describe() const;

    bool operator==(const Value& other) const { return v_ == other.v_; }
    const Storage& storage() const { return v_; }

private:
    Storage v_;
};

}  // namespace android
