#pragma once
// BX::Text::InvariantCase: culture-invariant lower-casing, as asset and sprite keys
// use it. Each UTF-16 code unit of the BMP maps by the Unicode simple lower-case
// mapping, with no language rules (I stays i, the dotted capital I becomes i);
// characters outside the BMP are left as they are, since they travel as surrogate
// pairs that map to themselves.
#include <string>
#include <string_view>

namespace BX::Text {

class InvariantCase {
public:
    static std::string ToLower(std::string_view text);
    // Appends ToLower(text) to out; reuses out's storage.
    static void AppendLower(std::string& out, std::string_view text);
    static char32_t ToLower(char32_t cp);
};

}  // namespace BX::Text
