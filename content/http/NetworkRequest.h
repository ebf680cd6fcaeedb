#pragma once
// An HTTP request that is retried and moves to a fall-back host when its own host keeps
// failing. Send() is a step routine: the caller yields it from its own routine and then
// reads Data, which stays empty when every attempt failed. Main thread only; the object
// must outlive its Send routine.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Routine.h"
#include "platform/engine/WebRequest.h"

namespace BX::Network {

// Host base ("http://host:port") -> fall-back bases, tried in order.
using FallbackTable = std::map<std::string, std::vector<std::string>, std::less<>>;

class NetworkRequest {
public:
    NetworkRequest(std::string url, uint32_t retryTime, float timeout)
        : url(std::move(url)), retryTime(retryTime), timeout(timeout) {}
    virtual ~NetworkRequest() = default;
    NetworkRequest(const NetworkRequest&) = delete;
    NetworkRequest& operator=(const NetworkRequest&) = delete;

    // A new, unsent engine request for the current url; null when the request cannot be
    // built (the reason is logged), which ends Send at once.
    virtual std::unique_ptr<engine::WebRequest> GenerateWebRequest() = 0;

    // Up to retryTime attempts of `timeout` seconds of unscaled time each, on the own
    // host or on the fall-back base the shared table names for it; success needs a
    // non-empty body. Network errors, HTTP errors, time-outs and empty bodies are failed
    // attempts; nothing is logged for them.
    engine::Routine Send();

    // Installs the shared table (none: an empty one) and clears every failing mark.
    static void SetFallbackURLs(FallbackTable fallback = {});
    // The first fall-back base of a base marked as failing; nullopt otherwise.
    static std::optional<std::string> TryFallback(std::string_view oldURLBase);
    // Marks the base as failing until the next SetFallbackURLs.
    static void NeedFallback(std::string_view oldURLBase);
    // Drops the first fall-back base of the base's list.
    static void FailFallback(std::string_view oldURLBase);
    static const FallbackTable& FallbackURLs();

    // Splits an absolute address into its host base (scheme "://" authority, as
    // written) and the rest (path, query, fragment); nullopt for an address without a
    // scheme and authority.
    struct UrlParts {
        std::string base;
        std::string rest;
    };
    static std::optional<UrlParts> SplitHostBase(std::string_view url);

    std::string url;
    uint32_t retryTime;
    float timeout;
    std::optional<std::vector<uint8_t>> Data;
};

}  // namespace BX::Network
