/*
 * Splits CSV text into trimmed tokens and reads numbers from them. Tokenize walks the text byte by
 * byte, gathers a token in a buffer, trims it into a fixed array and hands each line that is long
 * enough to the callback. Trimming knows the UTF-8 forms of Unicode white space, not just ASCII.
 * The number readers accept a token only as a whole and otherwise give 0.
 */
#include "content/csv/CSVTokenizer.h"

#include <charconv>
#include <cstdint>

namespace BX::CSV {
namespace {

// Length of the white-space character at the start of s, or 0.
size_t SpaceAt(std::string_view s) {
    // Reads s[0] unchecked, so s must not be empty; Trim checks this before each call.
    unsigned char c = static_cast<unsigned char>(s[0]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0d)) return 1;
    if (c == 0xc2 && s.size() >= 2 && (static_cast<unsigned char>(s[1]) == 0x85 || static_cast<unsigned char>(s[1]) == 0xa0))
        return 2;
    if (s.size() >= 3) {
        unsigned char b = static_cast<unsigned char>(s[1]), d = static_cast<unsigned char>(s[2]);
        if (c == 0xe1 && b == 0x9a && d == 0x80) return 3;                            // U+1680
        if (c == 0xe2 && b == 0x80 && ((d >= 0x80 && d <= 0x8a) || d == 0xa8 || d == 0xa9 || d == 0xaf))
            return 3;                                                                  // U+2000-200A, 2028, 2029, 202F
        if (c == 0xe2 && b == 0x81 && d == 0x9f) return 3;                            // U+205F
        if (c == 0xe3 && b == 0x80 && d == 0x80) return 3;                            // U+3000
    }
    return 0;
}

// Length of the white-space character ending s, or 0.
size_t SpaceBefore(std::string_view s) {
    for (size_t len : {size_t{1}, size_t{2}, size_t{3}}) {
        if (s.size() < len) break;
        std::string_view tail = s.substr(s.size() - len);
        // The tail must be one whole space character. For a text ending in the bytes c2 a0, the
        // tail a0 gives 0 and the tail c2 a0 gives 2. The tail " x" is refused, as its space
        // covers only 1 of 2 bytes.
        if (SpaceAt(tail) == len) return len;
    }
    return 0;
}

}  // namespace

std::string_view CSVTokenizer::Trim(std::string_view s) {
    while (!s.empty()) {
        size_t n = SpaceAt(s);
        if (!n) break;
        s.remove_prefix(n);
    }
    while (!s.empty()) {
        size_t n = SpaceBefore(s);
        if (!n) break;
        s.remove_suffix(n);
    }
    return s;
}

int CSVTokenizer::Tokenize(std::string_view text, int skipColumns, const LineHandler& onLine) {
    // The strings are reused from line to line, so a handler must copy whatever it keeps after it
    // returns.
    std::array<std::string, kMaxTokens> tokens;
    std::string buffer;
    int n = 0;
    bool quoted = false;
    bool overflow = false;
    int overflowLines = 0;
    auto finishToken = [&] {
        if (n < kMaxTokens) {
            tokens[static_cast<size_t>(n)].assign(Trim(buffer));
            ++n;
        } else {
            // Tokens past kMaxTokens are dropped, but the line is still delivered and counted
            // once, however many it loses.
            overflow = true;
        }
        buffer.clear();
    };
    auto finishLine = [&] {
        if (overflow) ++overflowLines;
        if (n > skipColumns) onLine(std::span<const std::string>(tokens.data(), static_cast<size_t>(n)));
        n = 0;
        overflow = false;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            // Inside quotes a doubled quote stands for one: "a""b" yields a"b. Any other quote
            // only switches the state and isn't stored.
            if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
                buffer += '"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == ',' && !quoted) {
            finishToken();
        } else if (c == '\r' || c == '\n') {
            // Swallows the second character of "\r\n", so the pair ends one line, not two.
            if (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n')) ++i;
            finishToken();
            finishLine();
        } else {
            buffer += c;
        }
    }
    if (n > skipColumns) {
        finishToken();
        finishLine();
    }
    return overflowLines;
}

int32_t ToInt32(std::string_view t) {
    // One optional sign: after a '+' no second sign may follow.
    if (!t.empty() && t[0] == '+') {
        t.remove_prefix(1);
        // from_chars takes a minus sign itself, so without this check "+-5" would read as -5.
        if (!t.empty() && t[0] == '-') return 0;
    }
    if (t.empty() || t[0] == '+') return 0;
    int32_t v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // Trailing text or a value out of range gives 0: both "12x" and "2147483648" do.
    return ec == std::errc() && p == t.data() + t.size() ? v : 0;
}

// Same rules as ToInt32, and from_chars ignores the locale, so the decimal mark is a point
// everywhere.
float ToFloat(std::string_view t) {
    if (!t.empty() && t[0] == '+') {
        t.remove_prefix(1);
        if (!t.empty() && (t[0] == '-' || t[0] == '+')) return 0.0f;
    }
    float v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    return ec == std::errc() && p == t.data() + t.size() ? v : 0.0f;
}

}  // namespace BX::CSV
