/*
 * Prints the words as bytes, lowest byte first, whatever the machine's byte order: the word
 * 0x01020304 gives the bytes 04 03 02 01.
 */
#include "content/files/BXHash128.h"

#include <array>

#include "content/files/HashUtil.h"

namespace BX::Util {

std::string BXHash128::ToString() const {
    std::array<uint8_t, 16> bytes{};
    const uint32_t words[] = {m_u32_0, m_u32_1, m_u32_2, m_u32_3};
    for (size_t w = 0; w < 4; ++w)
        for (size_t b = 0; b < 4; ++b) bytes[w * 4 + b] = static_cast<uint8_t>(words[w] >> (8 * b));
    return HashUtil::ToHexString(bytes);
}

}  // namespace BX::Util
