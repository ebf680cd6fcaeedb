#pragma once
// The 32-bit name hash of sprite, sheet and file names: two lanes of h*33^u over the
// UTF-16 code units (stopping at a unit of 0), combined as h1 + h2 * 1566083941.
// "abc" hashes to 1099313834.
#include <cstdint>
#include <string_view>

namespace BX::Resource {

int32_t NameHash(std::string_view utf8);
// |h| with INT_MIN kept as INT_MIN's magnitude folded into int64 (never UB).
int64_t AbsNameHash(int32_t h);

}  // namespace BX::Resource
