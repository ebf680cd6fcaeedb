/*
 * Expands composite format strings by copying literal text and turning each valid placeholder into
 * the text of one argument. Format splits a placeholder into index, alignment and format,
 * FormatArg::ToString splits the format into a letter and a precision, and the argument's kind
 * then selects the integer or the floating-point path. Integers join the floating-point path for
 * the F, N, P and E forms. A precision of -1 means "not given" all along this path, and each form
 * then applies its own default.
 */
#include "foundation/text/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace BX {
namespace {

// Fixed-point text of v rounded half away from zero on its exact decimal value, as the
// engine's number formatting does: "F1" of 2.25 is "2.3", where printf, rounding half to
// even, gives "2.2". Forty more digits than asked show the exact tail of any double whose
// tail decides the rounding.
std::string Fixed(double v, int precision) {
    if (precision < 0) precision = 0;
    if (precision > 99) precision = 99;
    // The first call only measures: a large double can have over 300 digits before the point, so
    // no fixed buffer is assumed. The extra byte in the string holds the terminator and is trimmed
    // afterwards.
    int n = std::snprintf(nullptr, 0, "%.*f", precision + 40, v);
    std::string s(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(s.data(), s.size(), "%.*f", precision + 40, v);
    s.resize(static_cast<size_t>(n));
    size_t dot = s.find('.');
    size_t cut = dot + 1 + static_cast<size_t>(precision);  // first digit dropped
    // One digit decides, because a half or more rounds up in magnitude whatever follows it. The
    // sign plays no part, so negative values round away from zero too.
    bool up = s[cut] >= '5';
    s.resize(precision == 0 ? dot : cut);
    if (!up) return s;
    // Carry the increment leftwards, turning each 9 into 0 until another digit absorbs it. For
    // 9.96 at precision 1, "9.9" becomes "0.0" and the insertion below makes it "10.0".
    size_t i = s.size();
    while (i-- > 0) {
        char& c = s[i];
        if (c == '.') continue;
        // Reaching the sign means no digit absorbed the carry.
        if (c == '-') break;
        if (c != '9') {
            ++c;
            return s;
        }
        c = '0';
    }
    // Every digit carried: one more leading digit, after the sign.
    s.insert(s[0] == '-' ? 1 : 0, 1, '1');
    return s;
}

std::string FormatNumberText(double v, char spec, int precision, bool isFloat) {
    // NaN and the infinities must leave before the switch: Fixed relies on finding digits and a
    // decimal point in the printed text.
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[512];
    switch (spec) {
        case 'F':
        case 'f':
            return Fixed(v, precision < 0 ? 2 : precision);
        case 'E':
        case 'e':
            std::snprintf(buf, sizeof buf, spec == 'E' ? "%.*E" : "%.*e", precision < 0 ? 6 : precision, v);
            return buf;
        case 'P':
        case 'p': {
            // The value is scaled before rounding, so the precision applies to the percentage:
            // 0.25 under "P0" gives "25 %".
            return Fixed(v * 100.0, precision < 0 ? 2 : precision) + " %";
        }
        case 'N':
        case 'n': {
            const std::string fixed = Fixed(v, precision < 0 ? 2 : precision);
            std::string_view s(fixed);
            // The sign is copied apart from the digits, so that it is never counted in a group.
            size_t start = (s[0] == '-') ? 1 : 0;
            size_t dot = s.find('.');
            size_t end = dot == std::string_view::npos ? s.size() : dot;
            std::string grouped(s.substr(0, start));
            for (size_t pos = start; pos < end; ++pos) {
                grouped += s[pos];
                // A comma follows a digit when a whole number of groups of three remains before
                // the point. In 1234567, six digits remain after the 1 and three after the 4,
                // giving "1,234,567". The fraction is appended ungrouped.
                size_t left = end - pos - 1;
                if (left > 0 && left % 3 == 0) grouped += ',';
            }
            grouped.append(s.substr(end));
            return grouped;
        }
        default:
            // Going back to float matters for the shortest form: 0.1f held as a double would print
            // the digits of its widened value instead of "0.1".
            return isFloat ? FloatToString(static_cast<float>(v)) : DoubleToString(v);
    }
}

// Only one of i and u carries the value, chosen by isSigned; the caller passes 0 for the other.
std::string FormatInteger(int64_t i, uint64_t u, bool isSigned, char spec, int precision) {
    char buf[128];
    switch (spec) {
        case 'D':
        case 'd': {
            bool neg = isSigned && i < 0;
            // Negating in unsigned arithmetic also covers INT64_MIN, whose magnitude,
            // 9223372036854775808, does not fit in int64_t.
            uint64_t mag = isSigned ? (neg ? 0 - static_cast<uint64_t>(i) : static_cast<uint64_t>(i)) : u;
            // Precision is the least number of digits, and the sign is added outside it: under
            // "D3", 7 gives "007" and -7 gives "-007". ToString caps precision at 99, which keeps
            // the text within buf.
            std::snprintf(buf, sizeof buf, "%0*llu", precision < 0 ? 1 : precision, static_cast<unsigned long long>(mag));
            return neg ? std::string("-") + buf : std::string(buf);
        }
        case 'X':
        case 'x': {
            uint64_t bits = isSigned ? static_cast<uint64_t>(i) : u;
            // A signed value that fits in 32 bits prints as its 32-bit pattern, so -1 under "X"
            // gives "FFFFFFFF" and not sixteen digits. Values outside that range keep all 64 bits.
            if (isSigned && i >= INT32_MIN && i <= INT32_MAX) bits &= 0xffffffffu;
            std::snprintf(buf, sizeof buf, spec == 'X' ? "%0*llX" : "%0*llx", precision < 0 ? 1 : precision,
                          static_cast<unsigned long long>(bits));
            return buf;
        }
        case 'F':
        case 'f':
        case 'N':
        case 'n':
        case 'P':
        case 'p':
        case 'E':
        case 'e':
            return FormatNumberText(isSigned ? static_cast<double>(i) : static_cast<double>(u), spec, precision, false);
        default:
            // An unknown or absent letter falls back to plain decimal, and the precision is
            // ignored.
            return isSigned ? std::to_string(i) : std::to_string(u);
    }
}

}  // namespace

std::string FloatToString(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    // Without a precision argument, to_chars writes the shortest text that round-trips, in fixed
    // or scientific form, so 1e10f becomes "1e+10". The buffer is ample for any float, so ec is
    // not consulted.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, end);
}

std::string DoubleToString(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, end);
}

std::string FormatArg::ToString(std::string_view format) const {
    char spec = format.empty() ? '\0' : format[0];
    int precision = -1;
    if (format.size() > 1) {
        int p = 0;
        auto [ptr, ec] = std::from_chars(format.data() + 1, format.data() + format.size(), p);
        // The number must fill the rest of the format: "F2" gives precision 2, while "F2x" or a
        // number too big for int leaves -1, the default. A negative number becomes 0.
        if (ec == std::errc() && ptr == format.data() + format.size()) precision = p < 0 ? 0 : (p > 99 ? 99 : p);
    }
    // Null, text and bool arguments ignore the format altogether.
    switch (kind_) {
        case Kind::Null: return "";
        case Kind::Text: return std::string(text_);
        case Kind::Bool: return i_ ? "True" : "False";
        case Kind::Int: return FormatInteger(i_, 0, true, spec, precision);
        case Kind::UInt: return FormatInteger(0, u_, false, spec, precision);
        case Kind::Float: return FormatNumberText(d_, spec, precision, true);
        case Kind::Double: return FormatNumberText(d_, spec, precision, false);
    }
    return "";
}

std::string Format(std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(format.size() + 16 * args.size());
    size_t i = 0;
    while (i < format.size()) {
        char c = format[i];
        if (c == '}') {
            // "}}" yields one brace, and a lone "}" is kept as ordinary text.
            if (i + 1 < format.size() && format[i + 1] == '}') ++i;
            out += '}';
            ++i;
            continue;
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        // The first "}" ends the placeholder, so its format part cannot contain one.
        size_t close = format.find('}', i);
        if (close == std::string_view::npos) {
            out.append(format.substr(i));
            break;
        }
        std::string_view body = format.substr(i + 1, close - i - 1);
        std::string_view fmt;
        // The format is split off before the comma is looked for, so a comma inside the format is
        // not taken for an alignment. "{0,8:F1}" gives format "F1", alignment 8 and index 0.
        if (size_t colon = body.find(':'); colon != std::string_view::npos) {
            fmt = body.substr(colon + 1);
            body = body.substr(0, colon);
        }
        int align = 0;
        bool ok = true;
        if (size_t comma = body.find(','); comma != std::string_view::npos) {
            std::string_view a = body.substr(comma + 1);
            while (!a.empty() && a.front() == ' ') a.remove_prefix(1);
            while (!a.empty() && a.back() == ' ') a.remove_suffix(1);
            auto [p, ec] = std::from_chars(a.data(), a.data() + a.size(), align);
            ok = ec == std::errc() && p == a.data() + a.size();
            body = body.substr(0, comma);
        }
        while (!body.empty() && body.back() == ' ') body.remove_suffix(1);
        size_t index = 0;
        auto [p, ec] = std::from_chars(body.data(), body.data() + body.size(), index);
        // The index must be digits only and within args; from_chars leaves p short of the end on
        // trailing characters such as "0x".
        ok = ok && !body.empty() && ec == std::errc() && p == body.data() + body.size() && index < args.size();
        if (!ok) {
            out.append(format.substr(i, close - i + 1));
        } else {
            std::string text = args[index].ToString(fmt);
            size_t width = static_cast<size_t>(std::abs(align));
            if (text.size() < width) {
                // Positive alignment pads on the left, negative on the right: "ab" under "{0,5}"
                // gets three leading spaces. Longer text is never cut.
                if (align > 0) out.append(width - text.size(), ' ');
                out += text;
                if (align < 0) out.append(width - text.size(), ' ');
            } else {
                out += text;
            }
        }
        // Resume after the placeholder; the inserted text is not scanned again, so braces within
        // an argument stay literal.
        i = close + 1;
    }
    return out;
}

}  // namespace BX
