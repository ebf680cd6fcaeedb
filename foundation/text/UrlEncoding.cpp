#include "foundation/text/UrlEncoding.h"

namespace BX {
namespace {

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

}  // namespace

// Escaping is per byte and keeps no state, so a text of any length is escaped in one
// pass: cutting it into pieces first could only split a character between pieces.
void UrlEncoding::AppendEscaped(std::string& out, std::string_view data) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : data) {
        if (IsUnreserved(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
}

std::string UrlEncoding::EscapeDataString(std::string_view data) {
    std::string out;
    out.reserve(data.size());
    AppendEscaped(out, data);
    return out;
}

std::string UrlEncoding::ConcatFormFields(const FormFields& fields) {
    std::string out;
    for (const auto& [key, value] : fields) {
        if (!out.empty()) out.push_back('&');
        AppendEscaped(out, key);
        out.push_back('=');
        AppendEscaped(out, value);
    }
    return out;
}

std::vector<uint8_t> UrlEncoding::SerializeSimpleForm(const FormFields& fields) {
    std::string text = ConcatFormFields(fields);
    return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace BX
