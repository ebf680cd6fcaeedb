#pragma once
// Form encoders for HTTP bodies and queries: URL-encoded forms, RFC 3986 escaping and
// multipart/form-data with a fixed boundary. Main thread only (the multipart encoder
// reuses one shared buffer).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/text/UrlEncoding.h"
#include "platform/engine/MultipartFormSection.h"

namespace BX::Util {

class NetworkUtil {
public:
    static constexpr std::string_view boundary = "----WebKitFormBoundaryW49oa00LU29E4c5U";

    static std::string EscapeDataString(std::string_view data) { return UrlEncoding::EscapeDataString(data); }
    static std::vector<uint8_t> SerializeSimpleForm(const FormFields& formFields) {
        return UrlEncoding::SerializeSimpleForm(formFields);
    }
    static std::string ConcatFormFields(const FormFields& formFields) { return UrlEncoding::ConcatFormFields(formFields); }

    // The multipart body: per section "--boundary" CR LF, the disposition line (with
    // quoted name and file name when non-empty), the content-type line when non-empty,
    // a blank line, the data and CR LF; then "--boundary--" CR LF. A section whose
    // name, file name or content type holds CR, LF or a double quote (or a NUL) would
    // break the header lines: it is refused with a logged error and nullopt.
    static std::optional<std::vector<uint8_t>> SerializeFormSections(
        const std::vector<engine::MultipartFormSection>& multipartFormSections);

    static std::string MultipartContentType() { return "multipart/form-data; boundary=" + std::string(boundary); }
};

}  // namespace BX::Util
