/*
 * Keeps one shared copy of each text in two function-local static tables, reached here without a
 * lock. Intern asks IsInterned first and adds to a table only when neither holds the text.
 */
#include "content/bundles/UniqueString.h"

#include <unordered_map>

namespace BX::Util {
namespace {
struct Hash {
    using is_transparent = void;
    // Hashing a string_view lets find() probe with the caller's view, without building a
    // std::string.
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using Table = std::unordered_map<std::string, UniqueString::Text, Hash, std::equal_to<>>;
Table& Permanent() {
    static Table t;
    return t;
}
Table& Removable() {
    static Table t;
    return t;
}
}  // namespace

UniqueString::Text UniqueString::IsInterned(std::string_view str) {
    if (auto it = Permanent().find(str); it != Permanent().end()) return it->second;
    if (auto it = Removable().find(str); it != Removable().end()) return it->second;
    return nullptr;
}

UniqueString::Text UniqueString::Intern(std::string_view str, bool removable) {
    if (Text t = IsInterned(str)) return t;
    Text t = std::make_shared<const std::string>(str);
    (removable ? Removable() : Permanent()).emplace(std::string(str), t);
    return t;
}

// Texts still held by callers stay alive through their own shared_ptr.
void UniqueString::Clear() { Removable().clear(); }

}  // namespace BX::Util
