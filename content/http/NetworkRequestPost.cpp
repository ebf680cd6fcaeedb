/*
 * Encodes the POST body once, in the constructor, so that the retries in Send reuse the same bytes
 * and content type while only url may change between attempts.
 */
#include "content/http/NetworkRequestPost.h"

#include "content/http/NetworkUtil.h"

namespace BX::Network {

NetworkRequestPost::NetworkRequestPost(std::string url, uint32_t retryTime, float timeout,
                                       std::optional<std::vector<uint8_t>> data, std::string vContentType)
    : NetworkRequest(std::move(url), retryTime, timeout), data(std::move(data)), contentType(std::move(vContentType)) {}

NetworkRequestPost::NetworkRequestPost(std::string url, uint32_t retryTime, float timeout, const FormFields& formFields)
    : NetworkRequest(std::move(url), retryTime, timeout), contentType(UrlEncoding::kFormContentType) {
    if (!formFields.empty()) data = Util::NetworkUtil::SerializeSimpleForm(formFields);
}

NetworkRequestPost::NetworkRequestPost(std::string url, uint32_t retryTime, float timeout,
                                       const std::vector<engine::MultipartFormSection>& multipartFormSections)
    : NetworkRequest(std::move(url), retryTime, timeout), contentType(Util::NetworkUtil::MultipartContentType()) {
    if (multipartFormSections.empty()) return;
    data = Util::NetworkUtil::SerializeFormSections(multipartFormSections);
    // Tells a form the encoder refused from one without sections: both leave data unset, but only
    // the second may be sent, with an empty body.
    refused_ = !data.has_value();
}

std::unique_ptr<engine::WebRequest> NetworkRequestPost::GenerateWebRequest() {
    // The null makes Send stop before its first attempt, without marking the host as failing.
    if (refused_) return nullptr;
    // value_or copies the body, so data is still there for the next attempt.
    return engine::WebRequest::Post(url, data.value_or(std::vector<uint8_t>()), contentType);
}

}  // namespace BX::Network
