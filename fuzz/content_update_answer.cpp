// The update server's answer on arbitrary text: it is refused with a reason or read into
// CDN bases that are all http(s) addresses with a host, a plain manifest name and a
// manifest address on the first base; the host-and-base split gives back the address it
// was given, cut after the authority.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "content/bundles/BundleData.h"
#include "content/http/NetworkRequest.h"
#include "content/update/UpdateAnswer.h"
#include "platform/engine/Log.h"

using BX::Network::NetworkRequest;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

void CheckSplit(std::string_view url) {
    const auto parts = NetworkRequest::SplitHostBase(url);
    if (!parts) return;
    Check(parts->base + parts->rest == url);
    Check(parts->base.find("://") != std::string::npos);
    Check(parts->rest.empty() || std::string_view("/?#").find(parts->rest[0]) != std::string_view::npos);
}

bool WebBase(const std::string& base) {
    std::string lower;
    for (char c : base.substr(0, 8)) lower += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return StartsWith(lower, "http://") || StartsWith(lower, "https://");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::SetConsoleLevel(99), true);
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckSplit(text);

    std::string why;
    const auto a = BX::UpdateAnswer::Parse(text, &why);
    if (!a) {
        Check(!why.empty());
        return 0;
    }
    if (!a->forceUrl.empty()) {
        Check(a->sourceURL.empty() && a->cdnUrls.empty() && a->manifestUrl.empty());
        return 0;
    }
    Check(BX::Bundle::BundleData::IsSafeName(a->manifestName));
    if (a->sourceURL.empty()) {
        Check(a->manifestUrl.empty() && a->cdnUrls.empty());
        return 0;
    }
    Check(!a->cdnUrls.empty());
    for (const auto& base : a->cdnUrls) {
        CheckSplit(base);
        Check(NetworkRequest::SplitHostBase(base).has_value() && WebBase(base));
    }
    if (a->cdnUrls.size() >= 2) {
        Check(StartsWith(a->manifestUrl, a->cdnUrls[0] + "/"));
        const auto it = a->fallback.find(a->cdnUrls[0]);
        Check(it != a->fallback.end() && it->second.size() == a->cdnUrls.size() - 1);
    } else {
        Check(StartsWith(a->manifestUrl, a->sourceURL + "/") && a->fallback.empty());
    }
    return 0;
}
