#pragma once
// The bundle manifest "BundleManifest.dat": the version of a content build and its
// records, in the order their names were first added.
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "content/bundles/BundleData.h"

namespace BX::Bundle {

class BundleManifest {
public:
    static constexpr char MagicHeaders[4] = {'B', 'X', 'A', 'B'};

    BundleManifest() = default;

    // Null for an empty path or a missing or unreadable file (no report).
    static std::shared_ptr<BundleManifest> CreateFromFile(const std::string& filePath);
    // Null (logged) for bad data; never a partly read manifest. With
    // everyNameHasARecord, a name of the name table that no record carries is bad data
    // too: the writer never leaves one, and the format has no record count, so that is
    // how data cut at a record boundary shows (used for manifests from a server).
    static std::shared_ptr<BundleManifest> CreateFromMemory(std::span<const uint8_t> binaryData,
                                                            bool everyNameHasARecord = false);
    // Writes through a temporary file renamed over the target, so the old file survives a
    // failed write.
    static bool WriteToFile(const BundleManifest& manifest, const std::string& filePath);
    // The bytes WriteToFile writes; empty (logged) when a dependency names no record.
    static std::vector<uint8_t> Encode(const BundleManifest& manifest, bool* ok = nullptr);

    BundleDataRef GetBundleData(const std::string& bundleName) const;
    void SetBundleData(BundleDataRef data);
    std::vector<BundleDataRef> GetAllBundleData() const { return records_; }
    size_t Count() const { return records_.size(); }
    bool IsBundlesValid(int checkOptions) const;

    std::string BundleVersion;

    friend bool operator>(const BundleManifest& l, const BundleManifest& r);
    friend bool operator<(const BundleManifest& l, const BundleManifest& r);
    // <0, 0, >0: the two version texts in the order of the invariant culture, ignoring case.
    static int CompareVersions(const std::string& a, const std::string& b);

private:
    std::vector<BundleDataRef> records_;
    std::unordered_map<std::string, size_t> index_;
};

}  // namespace BX::Bundle
