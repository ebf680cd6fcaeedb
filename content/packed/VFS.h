#pragma once
// A packed multi-file asset: "VFS", a signed 32-bit entry count, the table of
// (7-bit-length-prefixed UTF-8 name, signed 32-bit size) entries, then the contents
// back to back. Only the table is held; each Get reads one entry from the file.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace BX::Util {

class VFS {
public:
    using Bytes = std::vector<uint8_t>;

    // An object without path or table: every lookup yields nothing.
    VFS() = default;

    // The table of the file at path, or null: silently for a missing file, with a
    // logged error for an unreadable file, a wrong magic, a broken or truncated table
    // (negative count or size, bad name length) or a length that does not match it.
    static std::unique_ptr<VFS> Load(const std::string& path);

    // The entry's bytes; else its scrambled twin's bytes unscrambled; else nullopt.
    // The plain entry wins over its twin.
    std::optional<Bytes> Get(std::string_view name) const;

    // The names in table order.
    const std::vector<std::string>& GetNames() const { return names; }

    // Table position of the first entry with exactly that name, or -1.
    int GetIndex(std::string_view name) const;
    // That entry's bytes read from the file; nullopt when absent (or unreadable, logged).
    std::optional<Bytes> GetData(std::string_view name) const;

    const std::string& Path() const { return path; }
    int64_t HeaderOffset() const { return headerOffset; }

private:
    std::string path;
    std::vector<int32_t> sizes;
    std::vector<std::string> names;
    int64_t headerOffset = 0;
};

}  // namespace BX::Util
