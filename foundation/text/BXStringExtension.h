#pragma once
// BXStringExtension: the text helpers shared by native code and the scripts. Every
// comparison is ordinal, by UTF-16 code unit, with no culture rules; a null text
// matches nothing.
#include <cstdint>

#include "foundation/text/NullableText.h"

class BXStringExtension {
public:
    using Text = BX::Text::NullableText;

    // 0 for a null or empty text; else h = h * 33 + c over the UTF-16 code units,
    // wrapping at 32 bits (so long texts may give negative values).
    static int32_t GetTime33HashCode(Text s);

    // False when either is null; true for an empty b.
    static bool BXEndsWith(Text a, Text b);
    static bool BXStartsWith(Text a, Text b);

    // False when either is null; otherwise whether one of the folder names in the
    // directory part of path a (the text before its last "/", split at every "/",
    // empty pieces kept) equals b. A path without "/" has one empty folder name.
    static bool BXIsInFolder(Text a, Text b);
};
