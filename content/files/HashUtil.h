#pragma once
// MD5 digests as lower-case hex text: of texts, byte arrays and files, plus a cheap
// sampled fingerprint of large files. One shared hasher, main thread only.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace BX::Util {

class HashUtil {
public:
    // MD5 of the text's bytes (UTF-8 as given).
    static std::string Get(std::string_view s);
    static std::string Get(std::span<const uint8_t> data);

    // Two lower-case hex digits per byte, high digit first; "" for no bytes.
    static std::string ToHexString(std::span<const uint8_t> bytes);

    // MD5 of the file's bytes from offset to the end (offset <= 0: the whole file).
    // "" when the file is missing or cannot be read; both are logged.
    static std::string GetFileHash(const std::string& path, int64_t offset);

    // XOR of the MD5s of 16 samples of up to 32 bytes taken at (length / 16) * k.
    // "" without a log when the file is missing or unreadable. offset is not used.
    static std::string GetFileHashFast(const std::string& path, int64_t offset = 0);
};

}  // namespace BX::Util
