#include "content/packed/Encryption.h"

#include <array>

namespace BX::Util {
namespace {
// The key the delivered twins are scrambled with; the bundle tools use this same table.
constexpr std::array<uint8_t, 4> kKey = {0x5A, 0xC3, 0x17, 0x9E};
}  // namespace

void Encryption::ProcessBytes(std::span<uint8_t> bytes) {
    std::array<uint8_t, 4> k = kKey;
    for (size_t i = 0; i < bytes.size(); ++i) {
        uint8_t& key = k[i & 3];
        key = static_cast<uint8_t>(key ^ (i & 0xFF));
        bytes[i] ^= key;
    }
}

std::optional<std::string> Encryption::TwinName(std::string_view name) {
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    std::string twin(name.substr(0, dot));
    twin += kTwinSuffix;
    return twin;
}

}  // namespace BX::Util
