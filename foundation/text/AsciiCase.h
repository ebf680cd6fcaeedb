#pragma once
// ASCII-only lower-casing, for asset keys and address schemes: only 'A'..'Z' change,
// every other byte (UTF-8 included) stays as it is.
#include <string>
#include <string_view>

namespace BX::Text {

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline void AsciiLowerInPlace(std::string& s) {
    for (char& c : s) c = AsciiLower(c);
}

inline std::string AsciiLower(std::string_view s) {
    std::string out(s);
    AsciiLowerInPlace(out);
    return out;
}

}  // namespace BX::Text
