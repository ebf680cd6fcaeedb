#pragma once
// A retried GET with a buffered body.
#include "content/http/NetworkRequest.h"

namespace BX::Network {

class NetworkRequestGet : public NetworkRequest {
public:
    NetworkRequestGet(std::string url, uint32_t RetryTime, float Timeout)
        : NetworkRequest(std::move(url), RetryTime, Timeout) {}

    std::unique_ptr<engine::WebRequest> GenerateWebRequest() override { return engine::WebRequest::Get(url); }
};

}  // namespace BX::Network
