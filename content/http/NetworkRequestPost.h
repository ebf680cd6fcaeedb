#pragma once
// A retried POST: raw bytes with a content type, URL-encoded form fields, or a
// multipart form. The content type goes out as the upload's type and as "Content-Type".
#include <optional>
#include <vector>

#include "content/http/NetworkRequest.h"
#include "foundation/text/UrlEncoding.h"
#include "platform/engine/MultipartFormSection.h"

namespace BX::Network {

class NetworkRequestPost : public NetworkRequest {
public:
    // Raw bytes; no data sends an empty body.
    NetworkRequestPost(std::string url, uint32_t retryTime, float timeout, std::optional<std::vector<uint8_t>> data,
                       std::string vContentType);
    // URL-encoded fields ("application/x-www-form-urlencoded"); no fields, no body.
    NetworkRequestPost(std::string url, uint32_t retryTime, float timeout, const FormFields& formFields);
    // A multipart form with the fixed boundary; no sections, no body. Sections the
    // encoder refuses (header-breaking names) make a request that never sends.
    NetworkRequestPost(std::string url, uint32_t retryTime, float timeout,
                       const std::vector<engine::MultipartFormSection>& multipartFormSections);

    std::unique_ptr<engine::WebRequest> GenerateWebRequest() override;

    std::optional<std::vector<uint8_t>> data;
    std::string contentType;

private:
    bool refused_ = false;
};

}  // namespace BX::Network
