/*
 * Repeats a request until an attempt yields a body, then moves through the fall-back bases listed
 * for its host. Send splits the address once, keeps the original base as the key into the shared
 * state and rebuilds url from a fall-back base plus the unchanged rest. Because that state is
 * shared, a base marked by one request sends later ones straight to its fall-back, and a fall-back
 * dropped by one is gone for all until SetFallbackURLs installs a table again.
 */
#include "content/http/NetworkRequest.h"

#include "foundation/debug/Debug.h"
#include "platform/engine/Engine.h"

namespace BX::Network {
namespace {

// Shared by every request, for the process; main thread only, never locked.
struct FallbackState {
    FallbackTable fallbackURLs;
    std::set<std::string, std::less<>> urlNeedFallback;
};

FallbackState& Shared() {
    static FallbackState state;
    return state;
}

bool IsSchemeChar(char c, bool first) {
    bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (first) return alpha;
    return alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

}  // namespace

std::optional<NetworkRequest::UrlParts> NetworkRequest::SplitHostBase(std::string_view url) {
    size_t sep = url.find("://");
    if (sep == std::string_view::npos || sep == 0) return std::nullopt;
    for (size_t i = 0; i < sep; ++i)
        if (!IsSchemeChar(url[i], i == 0)) return std::nullopt;
    size_t authorityStart = sep + 3;
    size_t end = url.find_first_of("/?#", authorityStart);
    if (end == std::string_view::npos) end = url.size();
    std::string_view authority = url.substr(authorityStart, end - authorityStart);
    if (authority.empty()) return std::nullopt;
    for (char c : authority) {
        if (static_cast<unsigned char>(c) <= ' ' || c == '\\' || c == '"' || c == '<' || c == '>') return std::nullopt;
    }
    // The base is the text as written, so base + rest is exactly the address.
    return UrlParts{std::string(url.substr(0, end)), std::string(url.substr(end))};
}

void NetworkRequest::SetFallbackURLs(FallbackTable fallback) {
    Shared().fallbackURLs = std::move(fallback);
    Shared().urlNeedFallback.clear();
}

std::optional<std::string> NetworkRequest::TryFallback(std::string_view oldURLBase) {
    auto& s = Shared();
    if (s.urlNeedFallback.find(oldURLBase) == s.urlNeedFallback.end()) return std::nullopt;
    auto it = s.fallbackURLs.find(oldURLBase);
    // An exhausted list stays in the table as an empty vector, hence the second test.
    if (it == s.fallbackURLs.end() || it->second.empty()) return std::nullopt;
    return it->second.front();
}

void NetworkRequest::NeedFallback(std::string_view oldURLBase) { Shared().urlNeedFallback.emplace(oldURLBase); }

void NetworkRequest::FailFallback(std::string_view oldURLBase) {
    auto& s = Shared();
    auto it = s.fallbackURLs.find(oldURLBase);
    if (it != s.fallbackURLs.end() && !it->second.empty()) it->second.erase(it->second.begin());
}

const FallbackTable& NetworkRequest::FallbackURLs() { return Shared().fallbackURLs; }

engine::Routine NetworkRequest::Send() {
    auto parts = SplitHostBase(url);
    if (!parts) {
        // Logged without the query, which may carry credentials.
        Debug::LogErrorFormat("[NetworkRequest] Invalid URL: {0}", std::string_view(url).substr(0, url.find('?')));
        co_return;
    }
    const std::string oldURLBase = parts->base;
    const std::string oldURLParam = parts->rest;
    std::optional<std::string> newURLBase = TryFallback(oldURLBase);
    if (newURLBase) url = *newURLBase + oldURLParam;

    for (uint32_t retry = 0; retry < retryTime; ++retry) {
        std::unique_ptr<engine::WebRequest> req = GenerateWebRequest();
        if (!req) co_return;
        req->SendWebRequest();
        // The deadline runs from the sending of this attempt. A timeout of zero skips the waiting,
        // so the request is judged without a single yield.
        const float t = engine::Time::unscaledTime() + timeout;
        if (engine::Time::unscaledTime() < t) {
            co_yield nullptr;
            while (!req->isHttpError() && !req->isNetworkError() && !req->isDone() &&
                   engine::Time::unscaledTime() < t) {
                co_yield nullptr;
            }
        }
        if (!req->isHttpError() && !req->isNetworkError()) {
            if (!req->isDone()) {
                // A timed-out attempt then falls through to the same Dispose and retry as the
                // other failures.
                req->Abort();
            } else {
                const engine::DownloadHandler* handler = req->downloadHandler();
                const std::vector<uint8_t>* body = handler ? handler->GetData() : nullptr;
                if (body && !body->empty()) {
                    Data = *body;
                    req->Dispose();
                    co_return;
                }
            }
        }
        req->Dispose();
        // With retryTime 3 and fall-backs A and B on an unmarked base, retry 0 to 2 use the own
        // host; then A and B get one attempt each, both at retry 2. A failed fall-back is dropped
        // before the next is looked up, so the list runs out and the loop ends.
        if (retry == retryTime - 1) {
            NeedFallback(oldURLBase);
            if (newURLBase) FailFallback(oldURLBase);
            newURLBase = TryFallback(oldURLBase);
            if (newURLBase) {
                url = *newURLBase + oldURLParam;
                // With retryTime 1 this wraps from 0 to the largest uint32_t, and the loop's
                // increment brings it back to 0.
                --retry;  // exactly one more attempt, on that fall-back
            }
        }
    }
}

}  // namespace BX::Network
