#include "foundation/text/InvariantCase.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

#include "foundation/text/Utf16.h"

namespace BX::Text {
namespace {

// The C library's Unicode character tables, through a locale object of its own so
// that the process locale is never touched. Null when the library has no UTF-8
// locale; then only ASCII and Latin-1 letters are mapped.
locale_t UnicodeLocale() {
    static const locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (!l) l = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(nullptr));
        return l;
    }();
    return loc;
}

}  // namespace

char32_t InvariantCase::ToLower(char32_t cp) {
    if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    if (cp >= 0x10000) return cp;
    if (locale_t loc = UnicodeLocale()) {
        const wint_t lower = towlower_l(static_cast<wint_t>(cp), loc);
        // Only a mapping that stays inside the BMP is a per-code-unit mapping.
        return lower < 0x10000 ? static_cast<char32_t>(lower) : cp;
    }
    const bool latin1Upper = (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7);
    return latin1Upper ? cp + 32 : cp;
}

void InvariantCase::AppendLower(std::string& out, std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (byte < 0x80) {
            out.push_back(static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + 32 : byte));
            ++pos;
            continue;
        }
        Utf16::AppendUtf8(out, ToLower(Utf16::DecodeCodePoint(text, pos)));
    }
}

std::string InvariantCase::ToLower(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendLower(out, text);
    return out;
}

}  // namespace BX::Text
