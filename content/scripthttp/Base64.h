#pragma once
// Standard Base64 (RFC 4648 alphabet with '+' and '/', '=' padding, no line breaks).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace BX::Util {

class Base64 {
public:
    static std::string Encode(std::span<const uint8_t> data);
    // nullopt for text that is not padded standard Base64 (whitespace is not accepted).
    static std::optional<std::vector<uint8_t>> Decode(std::string_view text);
};

}  // namespace BX::Util
