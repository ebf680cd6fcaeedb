#pragma once
// The update server's answer: a JSON object whose "data" object says whether a new
// application is demanded, which command to relay, and where the CDN is. Parse turns the
// body into the CDN bases, the relative path and the manifest address, or refuses it
// (nullopt, the reason in *why) when it is not what the protocol describes.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/http/NetworkRequest.h"

namespace BX {

struct UpdateAnswer {
    static constexpr std::string_view kData = "data";
    static constexpr std::string_view kForceUpdateURL = "force_url";
    static constexpr std::string_view kForceUpdateContent = "force_content";
    static constexpr std::string_view kServerCommand = "force_code";
    static constexpr std::string_view kDownloadURL = "download_url";
    static constexpr std::string_view kCDNList = "cdn_list";
    static constexpr std::string_view kDownloadPath = "download_path";
    static constexpr std::string_view kIndexFileName = "index_name";

    std::string forceUrl;       // non-empty: a new application is demanded
    std::string forceContent;
    std::string serverCommand;  // non-empty: relayed to the screen
    std::string sourceURL;      // empty: no "download_url", nothing to fetch
    std::vector<std::string> cdnUrls;
    std::string relativePath;
    std::string manifestName = "BundleManifest.dat";
    std::string manifestUrl;
    Network::FallbackTable fallback;

    // Malformed answers (not JSON, no "data" object, members holding null, objects or
    // arrays where text is due, a "cdn_list" that is not an array, an empty
    // "download_path", an address without host, an unsafe manifest name) are refused.
    static std::optional<UpdateAnswer> Parse(std::string_view body, std::string* why);
};

}  // namespace BX
