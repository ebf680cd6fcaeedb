/*
 * Converts between UTF-8 and UTF-16 and compares UTF-8 texts as if they were UTF-16.
 * DecodeCodePoint holds the validity rules, and both the conversion from UTF-8 and IsWellFormed
 * rest on it. Comparisons first test both texts and convert them only if one is malformed.
 */
#include "foundation/text/Utf16.h"

namespace BX::Text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Decodes only when a text is malformed: for well-formed UTF-8 the byte relations and
// the code-unit relations agree.
template <class Relation>
bool Ordinal(std::string_view a, std::string_view b, Relation relation) {
    if (Utf16::IsWellFormed(a) && Utf16::IsWellFormed(b)) return relation(a, b);
    // Distinct bad bytes can compare equal here, since FF and FE both decode to U+FFFD. The
    // temporary strings live until the full expression ends, so the views stay valid during the
    // call.
    return relation(std::u16string_view(Utf16::FromUtf8(a)), std::u16string_view(Utf16::FromUtf8(b)));
}

}  // namespace

// Follows the Unicode recommendation for U+FFFD substitution: a lead byte and the
// continuation bytes that can still form a valid sequence make one replacement;
// the byte that breaks it starts the next sequence.
char32_t Utf16::DecodeCodePoint(std::string_view text, size_t& pos, bool* malformed) {
    auto bad = [malformed] {
        if (malformed) *malformed = true;
        return kReplacement;
    };
    // The caller must ensure pos < text.size(). Consuming the lead byte before any check
    // guarantees progress on bad input.
    const auto lead = static_cast<unsigned char>(text[pos]);
    ++pos;
    if (lead < 0x80) return lead;
    int need;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0) lo = 0xA0;       // no overlong forms
        else if (lead == 0xED) hi = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        cp = lead & 0x07;
        if (lead == 0xF0) lo = 0x90;
        else if (lead == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
        // Stray continuation bytes, C0, C1 and anything above F4 cannot start a sequence.
        return bad();
    }
    for (int i = 0; i < need; ++i) {
        if (pos >= text.size()) return bad();
        const auto b = static_cast<unsigned char>(text[pos]);
        // The offending byte is left unread: E2 82 41 gives one U+FFFD, then "A" on the next call.
        if (i == 0 ? (b < lo || b > hi) : !IsContinuation(b)) return bad();
        // Each continuation byte adds six bits: E2 82 AC builds 2, then 0x82, then 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
        ++pos;
    }
    return cp;
}

std::u16string Utf16::FromUtf8(std::string_view text) {
    std::u16string out;
    // The byte count is enough room, as no sequence yields more code units than it has bytes.
    out.reserve(text.size());
    ForEachCodeUnit(text, [&out](char16_t u) { out.push_back(u); });
    return out;
}

// The code point is not validated, so a surrogate would be encoded as three bytes; ToUtf8 replaces
// lone ones beforehand. U+00E9 becomes C3 A9.
void Utf16::AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string Utf16::ToUtf8(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // Each half carries ten bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600.
            AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

bool Utf16::IsWellFormed(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        const auto b = static_cast<unsigned char>(text[pos]);
        if (b < 0x80) {
            ++pos;
            continue;
        }
        // The flag is needed because a genuine U+FFFD in the text decodes to the same value as an
        // error.
        bool malformed = false;
        DecodeCodePoint(text, pos, &malformed);
        if (malformed) return false;
    }
    return true;
}

bool Utf16::OrdinalEquals(std::string_view a, std::string_view b) {
    // The lambda is generic because Ordinal may call it with byte views or with UTF-16 views.
    return Ordinal(a, b, [](auto x, auto y) { return x == y; });
}

bool Utf16::OrdinalStartsWith(std::string_view a, std::string_view prefix) {
    return Ordinal(a, prefix, [](auto x, auto y) { return x.starts_with(y); });
}

bool Utf16::OrdinalEndsWith(std::string_view a, std::string_view suffix) {
    return Ordinal(a, suffix, [](auto x, auto y) { return x.ends_with(y); });
}

}  // namespace BX::Text
