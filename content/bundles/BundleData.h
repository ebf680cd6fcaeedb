#pragma once
// One record of a bundle manifest, and the names and folders of the bundle layout.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace BX::Bundle {

enum class BundleLocation : int32_t { Streaming = 0, Persistent = 1, Download = 2, Server = 3 };

enum CheckBundleOptions : int32_t { CheckFileCRC = 1, CheckLoadBundle = 2, CheckFull = 3 };

struct BundleConstants {
    static constexpr const char* BundleManifestFile = "BundleManifest.dat";
    // Beside the installed manifest while an install moves files into the installed
    // folder: the set being installed (see BXGameUpdater).
    static constexpr const char* BundlePendingManifestFile = "BundleManifest.pending";
    static constexpr const char* BundleExtension = ".bundle";
    static constexpr int BundleCRCLength = 40;
    // Folders, fixed at first use from the device roots.
    static const std::string& BundlePersistentPath();
    static const std::string& BundleDownloadPath();
    static const std::string& BundleStreamingPath();
    static const std::string& BundleWWWStreamingPath();
    static std::string GetDownloadBundlePath(const std::string& bundleName);
};

class BundleData {
public:
    BundleData() = default;
    BundleData(std::string name, std::string nameForDownload, std::string assetsCRC, std::string fileCRC,
               int64_t fileSize, BundleLocation location, std::vector<std::string> dependencies)
        : Name(std::move(name)),
          NameForDownload(std::move(nameForDownload)),
          AssetsCRC(std::move(assetsCRC)),
          FileCRC(std::move(fileCRC)),
          FileSize(fileSize),
          Location(location),
          Dependencies(std::move(dependencies)) {}

    std::string Name;
    std::string NameForDownload;
    std::string AssetsCRC;
    std::string FileCRC;
    int64_t FileSize = 0;
    BundleLocation Location = BundleLocation::Server;
    std::vector<std::string> Dependencies;

    // The file of the copy named by Location; null for Server (and unknown values).
    // Equal paths share one interned text.
    std::shared_ptr<const std::string> BundlePath() const;
    bool IsAssetBundle() const;
    // Whether the copy named by Location can be used: it exists with FileSize bytes and
    // passes the checks asked for. With CheckFileCRC, a non-empty fileHash is the MD5 of
    // the file's bytes already taken (a download hashed as it was written) and stands in
    // for reading the file again.
    bool IsBundleValid(int checkOptions, std::string_view fileHash = {}) const;
    // Build side: "ui.bundle" with digest d downloads as "ui.d.bundle".
    void MarkAsPatch();

    // True for a plain file name: not empty, no '/', '\\', NUL, and not "." or "..".
    static bool IsSafeName(const std::string& name);
};

using BundleDataRef = std::shared_ptr<BundleData>;

}  // namespace BX::Bundle
