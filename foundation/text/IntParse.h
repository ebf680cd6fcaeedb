#pragma once
// BX::Text::IntParse: the plain whole-text conversion to a 32-bit signed decimal
// integer. Accepted: optional white space (tab, line feed, vertical tab, form feed,
// carriage return, space), one optional '+' or '-', one or more ASCII digits,
// optional white space. Anything else, or a value outside the 32-bit range, fails.
#include <cstdint>
#include <string_view>

namespace BX::Text {

class IntParse {
public:
    // On failure value becomes 0 and the result is false.
    static bool TryParseInt32(std::string_view text, int32_t& value);
};

}  // namespace BX::Text
