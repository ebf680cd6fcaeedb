#pragma once
// Skeleton files: the runtime's compact binary form of skeleton data (layout in the
// README). Read turns a file into skeleton data, looking each attachment's region up by
// its path (its name when the path is empty) in the atlases in order and scaling every
// length; Write turns skeleton data back into a file (lengths as they are, regions by
// path), so tools and tests make files rather than type bytes.
//
// Reading checks every count, index, length and number against the bytes that remain:
// a file that is truncated, malformed or out of range gives none and the reason.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/SkeletonData.h"

namespace skeleton {

class SkeletonFile {
public:
    static constexpr uint16_t kVersion = 1;

    // Attachments whose region no atlas has are kept without a region (logged once per
    // path): they draw nothing.
    static std::shared_ptr<SkeletonData> Read(std::span<const uint8_t> bytes,
                                              const std::vector<std::shared_ptr<AtlasAsset>>& atlases, float scale,
                                              std::string* error);
    // Throws std::length_error for counts or indices above 65535 and
    // std::invalid_argument for a linked mesh whose parent is in no skin (tools only).
    static std::vector<uint8_t> Write(const SkeletonData& data);
};

}  // namespace skeleton
