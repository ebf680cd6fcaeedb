#pragma once
// A position-keyed byte scrambler for scrambled twins of text assets and scrambled
// entries of packed files. The same call scrambles and unscrambles, in place.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace BX::Util {

class Encryption {
public:
    // Each call starts from a fresh copy of the key, so no state survives between
    // calls: a content must always be processed whole.
    static void ProcessBytes(std::span<uint8_t> bytes);

    // The scrambled twin of an asset name: the name cut before its last '.' with
    // "_e.bytes" appended ("Lua/main.txt" -> "Lua/main_e.bytes"). nullopt for a name
    // without a '.', which has no twin.
    static std::optional<std::string> TwinName(std::string_view name);

    static constexpr std::string_view kTwinSuffix = "_e.bytes";
};

}  // namespace BX::Util
