#pragma once
// RFC 3986 data escaping and the URL-encoded form ("a=x%20y&b=%C3%A9"): shared by
// the HTTP layer's encoders and the performance report.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace BX {

// Form fields in the order they are sent.
using FormFields = std::vector<std::pair<std::string, std::string>>;

class UrlEncoding {
public:
    // Every byte outside the unreserved set (letters, digits, '-', '.', '_', '~')
    // becomes "%XX" (upper-case hex); for UTF-8 text that is the percent-encoding of
    // each character's UTF-8 form. Any length; appends to out.
    static void AppendEscaped(std::string& out, std::string_view data);
    static std::string EscapeDataString(std::string_view data);

    // escaped key "=" escaped value, pairs joined by "&", no leading "?"; "" for none.
    static std::string ConcatFormFields(const FormFields& fields);
    // The bytes of ConcatFormFields.
    static std::vector<uint8_t> SerializeSimpleForm(const FormFields& fields);

    static constexpr std::string_view kFormContentType = "application/x-www-form-urlencoded";
};

}  // namespace BX
