/*
 * Turns a boxed value into text by visiting its variant, once for the type name and once for the
 * contents. Both visitors need an overload for each alternative of Storage, so a new alternative
 * means a change in both.
 */
#include "platform/android/Value.h"

#include <cstdio>

#include "platform/android/ClassDef.h"

namespace android {

std::string Value::TypeName() const {
    struct V {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(bool) const { return "boolean"; }
        std::string operator()(int32_t) const { return "int"; }
        std::string operator()(int64_t) const { return "long"; }
        std::string operator()(float) const { return "float"; }
        std::string operator()(double) const { return "double"; }
        std::string operator()(const std::string&) const { return "java.lang.String"; }
        std::string operator()(const Bytes&) const { return "byte[]"; }
        // The pointer is not null here: Value's constructor turns a null ObjectPtr into the null
        // value.
        std::string operator()(const ObjectPtr& o) const { return o->className; }
        std::string operator()(const RunnablePtr&) const { return "java.lang.Runnable"; }
        std::string operator()(const Strings&) const { return "java.lang.String[]"; }
    };
    return std::visit(V{}, v_);
}

std::string Value::Describe() const {
    struct V {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int32_t i) const { return std::to_string(i); }
        // The suffix shows the type in records: int 5 gives 5 and long 5 gives 5L. A double has no
        // suffix, so 5.0 also reads as 5.
        std::string operator()(int64_t l) const { return std::to_string(l) + "L"; }
        std::string operator()(float f) const {
            char buf[32];
            // Six significant digits are kept, so 1234567 reads as 1.23457e+06f; the text is for
            // reading, not for restoring the value.
            std::snprintf(buf, sizeof buf, "%gf", static_cast<double>(f));
            return buf;
        }
        std::string operator()(double d) const {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%g", d);
            return buf;
        }
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
        std::string operator()(const Bytes& b) const { return "byte[" + std::to_string(b.size()) + "]"; }
        std::string operator()(const ObjectPtr& o) const { return o->className + "@" + std::to_string(o->id); }
        std::string operator()(const RunnablePtr&) const { return "java.lang.Runnable"; }
        std::string operator()(const Strings& s) const {
            std::string out = "String[" + std::to_string(s.size()) + "]{";
            // The separator goes before each element but the first: {"a", "b"} gives
            // String[2]{"a", "b"}, and an empty array gives String[0]{}.
            for (size_t i = 0; i < s.size(); ++i) out += (i ? ", \"" : "\"") + s[i] + "\"";
            return out + "}";
        }
    };
    return std::visit(V{}, v_);
}

}  // namespace android
