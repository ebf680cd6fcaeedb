/*
 * Turns the server's JSON answer into an UpdateAnswer, or refuses it whole with a reason. A forced
 * update ends the parsing early; otherwise the server command, the download addresses and the
 * manifest name are read in turn. The manifest address and the fallback bases are built last
 * because they depend on the checked list of bases and the final name.
 */
#include "content/update/UpdateAnswer.h"

#include <nlohmann/json.hpp>

#include "content/bundles/BundleData.h"
#include "foundation/text/AsciiCase.h"
#include "foundation/text/UrlEncoding.h"

namespace BX {
namespace {

using nlohmann::json;

// Keeps a missing member apart from a wrong one: Absent leaves the default in place, while Bad
// (null, array or object) makes the parser refuse the answer. The output is written only for Text.
enum class Member { Absent, Text, Bad };

// A member read as text: a string as it is, a number or boolean as its JSON text.
Member ReadText(const json& data, std::string_view key, std::string& out) {
    auto it = data.find(key);
    if (it == data.end()) return Member::Absent;
    if (it->is_string()) {
        out = it->get<std::string>();
        return Member::Text;
    }
    if (it->is_number() || it->is_boolean()) {
        out = it->dump();
        return Member::Text;
    }
    return Member::Bad;
}

void RemoveLastAfterHost(std::string& url, std::string_view what) {
    auto parts = Network::NetworkRequest::SplitHostBase(url);
    size_t from = parts ? parts->base.size() : 0;
    size_t pos = url.rfind(what);
    if (pos != std::string::npos && pos >= from) url.erase(pos, what.size());
}

bool IsWebScheme(std::string_view url) {
    auto startsWith = [&](std::string_view scheme) {
        if (url.size() < scheme.size()) return false;
        for (size_t i = 0; i < scheme.size(); ++i) {
            if (Text::AsciiLower(url[i]) != scheme[i]) return false;
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

// Lets a caller refuse in one return statement; why may be null.
std::optional<UpdateAnswer> Refuse(std::string* why, std::string reason) {
    if (why) *why = std::move(reason);
    return std::nullopt;
}

}  // namespace

std::optional<UpdateAnswer> UpdateAnswer::Parse(std::string_view body, std::string* why) {
    // The last argument turns exceptions off, so malformed text comes back as a discarded value,
    // tested next.
    json root = json::parse(body.begin(), body.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) return Refuse(why, "the answer is not a JSON object");
    auto dataIt = root.find(kData);
    if (dataIt == root.end() || !dataIt->is_object()) return Refuse(why, "the answer has no \"data\" object");
    const json& data = *dataIt;

    UpdateAnswer a;
    // Three results: empty for a bad member, false for an absent one, true for one that was read.
    // A plain !text(...) below therefore catches bad members only and lets absent ones pass.
    auto text = [&](std::string_view key, std::string& out) -> std::optional<bool> {
        Member m = ReadText(data, key, out);
        if (m == Member::Bad) return std::nullopt;
        return m == Member::Text;
    };
    auto bad = [&](std::string_view key) {
        // Appended piece by piece: the same text through operator+ trips a false
        // -Wrestrict of GCC 12 at -O3.
        std::string reason = "\"";
        reason.append(key).append("\" is not a text");
        return Refuse(why, reason);
    };

    auto force = text(kForceUpdateURL, a.forceUrl);
    if (!force) return bad(kForceUpdateURL);
    // An empty address counts as no forced update. With one present, the download members aren't
    // read at all.
    if (!a.forceUrl.empty()) {
        if (!text(kForceUpdateContent, a.forceContent)) return bad(kForceUpdateContent);
        return a;
    }
    if (!text(kServerCommand, a.serverCommand)) return bad(kServerCommand);

    std::string downloadUrl;
    auto hasDownload = text(kDownloadURL, downloadUrl);
    if (!hasDownload) return bad(kDownloadURL);
    if (*hasDownload) {
        if (downloadUrl.empty()) return Refuse(why, "\"download_url\" is empty");
        a.sourceURL = downloadUrl.rfind("http", 0) == 0 ? downloadUrl : "https://" + downloadUrl;

        if (auto it = data.find(kCDNList); it != data.end()) {
            if (!it->is_array()) return Refuse(why, "\"cdn_list\" is not an array");
            for (const auto& e : *it) {
                // Entries that aren't strings are skipped, although a list of the wrong type
                // refuses the answer.
                if (!e.is_string()) continue;
                std::string base = e.get<std::string>();
                while (!base.empty() && base.back() == '/') base.pop_back();
                // Trailing slashes are gone because addresses are joined with "/". An entry of
                // slashes alone becomes empty and is refused by the checks below.
                a.cdnUrls.push_back(std::move(base));
            }
        }
        std::string path;
        auto hasPath = text(kDownloadPath, path);
        if (!hasPath) return bad(kDownloadPath);
        if (*hasPath) {
            if (path.empty()) return Refuse(why, "\"download_path\" is empty");
            a.relativePath = path;
            // The address is the last base + "/" + the path: the path is taken off its
            // end only, never out of the host ("res.example.com/res" with "res").
            std::string last = a.sourceURL;
            RemoveLastAfterHost(last, path);
            // Goes behind the cdn_list bases, so it is the last one tried.
            a.cdnUrls.push_back(std::move(last));
        }
        // Neither a list nor a path came, so the address itself is split into its host base and
        // the rest.
        if (a.cdnUrls.empty()) {
            auto parts = Network::NetworkRequest::SplitHostBase(a.sourceURL);
            if (!parts) return Refuse(why, "\"download_url\" has no host");
            a.cdnUrls.push_back(parts->base);
            a.relativePath = parts->rest;
        }
        for (const auto& base : a.cdnUrls) {
            if (!Network::NetworkRequest::SplitHostBase(base)) return Refuse(why, "a CDN base has no host: " + base);
            // The engine's request also reads file:// addresses: a base from the server
            // must never point the downloads at the device's own files.
            if (!IsWebScheme(base)) return Refuse(why, "a CDN base is not http or https: " + base);
        }
    }

    std::string index;
    auto hasIndex = text(kIndexFileName, index);
    if (!hasIndex) return bad(kIndexFileName);
    // A missing or empty name keeps the default manifest name.
    if (*hasIndex && !index.empty()) {
        if (!Bundle::BundleData::IsSafeName(index)) return Refuse(why, "\"index_name\" is not a plain file name");
        a.manifestName = index;
    }
    if (a.sourceURL.empty()) return a;

    // The manifest name is one segment of its address, as the bundle files' names are.
    const std::string manifestSegment = UrlEncoding::EscapeDataString(a.manifestName);
    // Bases A, B and C give a manifest address on A and fallback[A] = {B, C}. With a single base
    // the source address is used directly and there is no fallback entry.
    if (a.cdnUrls.size() >= 2) {
        a.manifestUrl = a.cdnUrls[0] + "/" + a.relativePath + "/" + manifestSegment;
        a.fallback[a.cdnUrls[0]] = std::vector<std::string>(a.cdnUrls.begin() + 1, a.cdnUrls.end());
    } else {
        a.manifestUrl = a.sourceURL + "/" + manifestSegment;
    }
    return a;
}

}  // namespace BX
