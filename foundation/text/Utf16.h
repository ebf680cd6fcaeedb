#pragma once
// BX::Text::Utf16: the one place where UTF-8 text becomes UTF-16 code units, for the
// rules that the platform defines over code units (hashes, ordinal comparisons,
// per-character case mapping). A malformed sequence decodes to U+FFFD, one per
// maximal ill-formed subpart, as the platform's UTF-8 decoder does.
#include <cstdint>
#include <string>
#include <string_view>

namespace BX::Text {

class Utf16 {
public:
    // Decodes one code point at text[pos], advancing pos by at least one byte.
    // Malformed input gives U+FFFD and sets *malformed when it is given.
    static char32_t DecodeCodePoint(std::string_view text, size_t& pos, bool* malformed = nullptr);

    // Calls unit(char16_t) for every UTF-16 code unit of the text, in order.
    template <class F>
    static void ForEachCodeUnit(std::string_view text, F&& unit) {
        size_t pos = 0;
        while (pos < text.size()) {
            const auto byte = static_cast<unsigned char>(text[pos]);
            if (byte < 0x80) {
                unit(static_cast<char16_t>(byte));
                ++pos;
                continue;
            }
            const char32_t cp = DecodeCodePoint(text, pos);
            if (cp >= 0x10000) {
                unit(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
                unit(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
            } else {
                unit(static_cast<char16_t>(cp));
            }
        }
    }

    static std::u16string FromUtf8(std::string_view text);
    // Lone surrogates become U+FFFD.
    static std::string ToUtf8(std::u16string_view units);
    static void AppendUtf8(std::string& out, char32_t cp);

    // Whether the text is well-formed UTF-8 (no surrogates, no overlong forms).
    // For two well-formed texts, byte order and equality agree with UTF-16
    // code-unit equality and prefix/suffix relations.
    static bool IsWellFormed(std::string_view text);

    // Ordinal relations of the two texts' UTF-16 code units (no culture rules).
    static bool OrdinalEquals(std::string_view a, std::string_view b);
    static bool OrdinalStartsWith(std::string_view a, std::string_view prefix);
    static bool OrdinalEndsWith(std::string_view a, std::string_view suffix);
};

}  // namespace BX::Text
