/*
 * Each helper rejects null text first, then hands the UTF-8 views to Utf16, so results follow
 * UTF-16 code units and not bytes.
 */
#include "foundation/text/BXStringExtension.h"

#include <string_view>

#include "foundation/text/Utf16.h"

using BX::Text::Utf16;

int32_t BXStringExtension::GetTime33HashCode(Text s) {
    if (s.IsNull()) return 0;
    uint32_t h = 0;
    // Unsigned arithmetic keeps the wrap-around well defined. For "ab": 97 * 33 + 98 = 3299.
    Utf16::ForEachCodeUnit(s.View(), [&h](char16_t c) { h = h * 33u + c; });
    return static_cast<int32_t>(h);
}

bool BXStringExtension::BXEndsWith(Text a, Text b) {
    if (a.IsNull() || b.IsNull()) return false;
    return Utf16::OrdinalEndsWith(a.View(), b.View());
}

bool BXStringExtension::BXStartsWith(Text a, Text b) {
    if (a.IsNull() || b.IsNull()) return false;
    return Utf16::OrdinalStartsWith(a.View(), b.View());
}

bool BXStringExtension::BXIsInFolder(Text a, Text b) {
    if (a.IsNull() || b.IsNull()) return false;
    const std::string_view path = a.View();
    if (path.empty()) return false;  // no directory part at all
    const size_t last = path.rfind('/');
    const std::string_view folder = last == std::string_view::npos ? std::string_view() : path.substr(0, last);
    size_t start = 0;
    for (;;) {
        const size_t slash = folder.find('/', start);
        // With no slash left, npos as the length takes the rest. "ui/icons/a.png" is searched as
        // "ui", then "icons"; "/a/b.png" as "", then "a".
        const std::string_view piece = folder.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (Utf16::OrdinalEquals(piece, b.View())) return true;
        if (slash == std::string_view::npos) return false;
        start = slash + 1;
    }
}
