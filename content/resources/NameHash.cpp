/*
 * Hashes a UTF-8 name over its UTF-16 code units, even positions in one lane and odd ones in the
 * other, with unsigned wraparound until the closing cast.
 */
#include "content/resources/NameHash.h"

#include "foundation/text/Utf16.h"

namespace BX::Resource {

int32_t NameHash(std::string_view utf8) {
    std::u16string u = BX::Text::Utf16::FromUtf8(utf8);
    uint32_t h1 = 5381, h2 = 5381;
    for (size_t i = 0; i < u.size(); i += 2) {
        if (u[i] == 0) break;
        h1 = (h1 * 33u) ^ u[i];
        if (i + 1 >= u.size() || u[i + 1] == 0) break;
        h2 = (h2 * 33u) ^ u[i + 1];
    }
    return static_cast<int32_t>(h1 + h2 * 1566083941u);
}

// Widening comes before the negation because -INT_MIN overflows 32 bits.
int64_t AbsNameHash(int32_t h) { return h < 0 ? -static_cast<int64_t>(h) : h; }

}  // namespace BX::Resource
