#pragma once
// Interned texts: equal texts share one stored instance. Removable texts live in a table
// that Clear() empties; permanent ones in a pool kept for the whole run.
#include <memory>
#include <string>
#include <string_view>

namespace BX::Util {

class UniqueString {
public:
    using Text = std::shared_ptr<const std::string>;
    static Text Intern(std::string_view str, bool removable);
    static Text IsInterned(std::string_view str);
    static void Clear();
};

}  // namespace BX::Util
