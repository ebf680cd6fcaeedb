#pragma once
// Builds packed multi-file bytes for tests and the fuzz seed corpus.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace bxtest {

inline void Append7BitInt(std::string& out, uint32_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

inline void AppendInt32(std::string& out, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(u >> (8 * i)));
}

// "VFS", the count, the table and the contents.
inline std::string PackedFile(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string out = "VFS";
    AppendInt32(out, static_cast<int32_t>(entries.size()));
    for (const auto& [name, content] : entries) {
        Append7BitInt(out, static_cast<uint32_t>(name.size()));
        out += name;
        AppendInt32(out, static_cast<int32_t>(content.size()));
    }
    for (const auto& e : entries) out += e.second;
    return out;
}

}  // namespace bxtest
