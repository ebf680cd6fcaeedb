/*
 * Trims white space, reads one sign, then builds the magnitude digit by digit against a limit that
 * depends on the sign.
 */
#include "foundation/text/IntParse.h"

namespace BX::Text {
namespace {

bool IsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

bool IntParse::TryParseInt32(std::string_view text, int32_t& value) {
    value = 0;
    size_t i = 0;
    size_t end = text.size();
    while (i < end && IsWhite(text[i])) ++i;
    while (end > i && IsWhite(text[end - 1])) --end;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Empty text, blanks alone and a lone sign all end here.
    if (i == end) return false;
    // Accumulate the magnitude in 64 bits, stopping as soon as it leaves the range.
    const int64_t limit = negative ? int64_t{2147483648} : int64_t{2147483647};
    int64_t magnitude = 0;
    for (; i < end; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        magnitude = magnitude * 10 + (c - '0');
        // Checking after each digit keeps the next multiplication far below 64-bit overflow,
        // however long the text is.
        if (magnitude > limit) return false;
    }
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}

}  // namespace BX::Text
