#pragma once
// Skeleton files, atlas pages and part images from a readable JSON description (the
// format is in this folder's README), so skeleton content is made, never typed as bytes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/skeleton/SkeletonData.h"

namespace BX::Tools {

struct SkeletonSources {
    std::string name;                   // the description's "name"
    std::vector<uint8_t> skeletonFile;  // "<name>.skel.bytes"
    std::string atlasText;              // "<name>.atlas.txt"; empty without an atlas
    std::string atlasPageName;          // the page's file name
    std::vector<uint8_t> atlasPage;     // its PNG
    // Further images ("images"): path below the output folder, PNG.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> images;
};

// The skeleton data a description holds (lengths as written), or none with `error`.
std::shared_ptr<skeleton::SkeletonData> DescribeSkeleton(std::string_view json, std::string* error);
// Everything the description makes, or nothing with `error`.
std::optional<SkeletonSources> BuildSkeletonSources(std::string_view json, std::string* error);
// Writes the files under `folder`: "<skeletonFolder>/<name>.skel.bytes",
// "<skeletonFolder>/<name>.atlas.txt", "<skeletonFolder>/<page>" and the images.
bool WriteSkeletonSources(const SkeletonSources& sources, const std::string& folder, const std::string& skeletonFolder,
                          std::string* error);

}  // namespace BX::Tools
