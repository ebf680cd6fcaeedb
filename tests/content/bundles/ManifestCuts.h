#pragma once
// Where the records of a manifest file start: the places a cut leaves the data well
// formed (no field split), which only the name table can tell from a whole file.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bxtest {

// Offsets of every record's first byte, then the end of the data. Assumes well-formed
// data (the file the writer or the bundle builder made).
inline std::vector<size_t> RecordBoundaries(std::span<const uint8_t> d) {
    size_t pos = 4;  // magic
    auto i32 = [&] {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(d[pos + static_cast<size_t>(i)]) << (8 * i);
        pos += 4;
        return static_cast<int32_t>(v);
    };
    auto str = [&] {
        uint32_t len = 0;
        for (int shift = 0;; shift += 7) {
            uint8_t b = d[pos++];
            len |= static_cast<uint32_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) break;
        }
        pos += len;
    };
    str();  // version
    int32_t names = i32();
    for (int32_t i = 0; i < names; ++i) str();
    std::vector<size_t> starts;
    while (pos < d.size()) {
        starts.push_back(pos);
        i32();  // name index
        str();  // AssetsCRC
        str();  // FileCRC
        pos += 8;  // FileSize
        i32();  // Location
        str();  // NameForDownload
        int32_t deps = i32();
        pos += 4 * static_cast<size_t>(deps);
    }
    starts.push_back(d.size());
    return starts;
}

}  // namespace bxtest
