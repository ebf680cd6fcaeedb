/*
 * Maps a manifest record to a file on disk and decides whether that copy is usable. The record's
 * Location selects a root folder, its Name is appended to it, and the validity check then works on
 * that path from the cheapest test to the dearest: existence, size, hash, trial opening. The rule
 * for acceptable names, which the manifest reader applies before a record is built, and the
 * download naming for patches sit here too.
 */
#include "content/bundles/BundleData.h"

#include <filesystem>
#include <system_error>

#include "content/bundles/UniqueString.h"
#include "content/files/HashUtil.h"
#include "foundation/debug/Debug.h"
#include "foundation/paths/PathUtil.h"
#include "platform/engine/AssetBundle.h"

namespace BX::Bundle {
namespace {

// Folds only A to Z, so the result does not depend on the locale: the digests "AB12" and "ab12"
// count as equal.
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The length test has to come first: for a name shorter than the suffix the unsigned subtraction
// would wrap around.
bool EndsWith(const std::string& s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

const std::string& BundleConstants::BundlePersistentPath() {
    static const std::string p = Util::PathUtil::GetPersistentPath() + "/Bundles/";
    return p;
}
const std::string& BundleConstants::BundleDownloadPath() {
    static const std::string p = Util::PathUtil::GetPersistentPath() + "/Downloads/Bundles/";
    return p;
}
const std::string& BundleConstants::BundleStreamingPath() {
    static const std::string p = Util::PathUtil::GetStreamingPath4Bundle() + "/Bundles/";
    return p;
}
const std::string& BundleConstants::BundleWWWStreamingPath() {
    static const std::string p = Util::PathUtil::GetStreamingPath4WWW() + "/Bundles/";
    return p;
}
std::string BundleConstants::GetDownloadBundlePath(const std::string& bundleName) {
    return BundleDownloadPath() + bundleName;
}

// Names are appended to folder paths unchanged, so a separator or ".." would lead out of the
// folder. A name such as "a..b" passes, as only the whole name ".." is refused.
bool BundleData::IsSafeName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

std::shared_ptr<const std::string> BundleData::BundlePath() const {
    const std::string* folder = nullptr;
    switch (Location) {
        case BundleLocation::Streaming: folder = &BundleConstants::BundleStreamingPath(); break;
        case BundleLocation::Persistent: folder = &BundleConstants::BundlePersistentPath(); break;
        case BundleLocation::Download: folder = &BundleConstants::BundleDownloadPath(); break;
        // Location may hold a number outside the enum, since the manifest reader casts whatever it
        // reads; such values end here together with Server.
        default: return nullptr;
    }
    return Util::UniqueString::Intern(*folder + Name, true);
}

bool BundleData::IsAssetBundle() const { return EndsWith(Name, BundleConstants::BundleExtension); }

bool BundleData::IsBundleValid(int checkOptions, std::string_view fileHash) const {
    // Streaming copies are accepted without touching the disk, whatever checks are asked for.
    if (Location == BundleLocation::Streaming) return true;
    auto path = BundlePath();
    if (!path) return false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*path, ec)) return false;
    auto size = std::filesystem::file_size(*path, ec);
    if (ec) {
        Debug::LogErrorFormat("[BundleData] Read Bundle Error: {0}, Message: {1}.", *path, ec.message());
        return false;
    }
    // Runs even with checkOptions 0, and spares hashing a file that was cut short.
    if (static_cast<int64_t>(size) != FileSize) return false;
    if (checkOptions & CheckFileCRC) {
        std::string md5 = fileHash.empty() ? Util::HashUtil::GetFileHash(*path, 0) : std::string(fileHash);
        // An unreadable file hashes to "": never valid, whatever FileCRC says.
        if (md5.empty() || !EqualsIgnoreAsciiCase(md5, FileCRC)) {
            Debug::LogErrorFormat("[BundleData] Invalid Bundle CRC({0} != {1}): {2}", md5, FileCRC, *path);
            return false;
        }
    }
    if ((checkOptions & CheckLoadBundle) && IsAssetBundle()) {
        // Opened only to prove that the engine accepts the file, then unloaded at once so that the
        // check leaves nothing open.
        auto bundle = engine::AssetBundle::LoadFromFile(*path);
        if (!bundle) {
            Debug::LogError("[BundleData] Invalid Bundle " + *path);
            return false;
        }
        bundle->Unload(true);
    }
    return true;
}

void BundleData::MarkAsPatch() {
    // A name without a dot leaves NameForDownload as it was.
    size_t dot = Name.find('.');
    if (dot == std::string::npos) return;
    std::string part0 = Name.substr(0, dot);
    std::string rest = Name.substr(dot + 1);
    std::string part1 = rest.substr(0, rest.find('.'));
    NameForDownload = part0 + "." + AssetsCRC + "." + part1;
}

}  // namespace BX::Bundle
