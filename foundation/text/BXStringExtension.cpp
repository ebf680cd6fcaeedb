#include "foundation/text/BXStringExtension.h"

#include <string>
#include <string_view>

#include "foundation/text/Utf16.h"

using BX::Text::Utf16;

namespace {

// Both texts as UTF-16 code units, decoded only when a text is malformed: for
// well-formed UTF-8 the byte relations and the code-unit relations agree.
template <class Relation>
bool Ordinal(std::string_view a, std::string_view b, Relation relation) {
    if (Utf16::IsWellFormed(a) && Utf16::IsWellFormed(b)) return relation(a, b);
    return relation(std::u16string_view(Utf16::FromUtf8(a)), std::u16string_view(Utf16::FromUtf8(b)));
}

}  // namespace

int32_t BXStringExtension::GetTime33HashCode(Text s) {
    if (s.IsNull()) return 0;
    uint32_t h = 0;
    Utf16::ForEachCodeUnit(s.View(), [&h](char16_t c) { h = h * 33u + c; });
    return static_cast<int32_t>(h);
}

bool BXStringExtension::BXEndsWith(Text a, Text b) {
    if (a.IsNull() || b.IsNull()) return false;
    return Ordinal(a.View(), b.View(), [](auto x, auto y) { return x.ends_with(y); });
}

bool BXStringExtension::BXStartsWith(Text a, Text b) {
    if (a.IsNull() || b.IsNull()) return false;
    return Ordinal(a.View(), b.View(), [](auto x, auto y) { return x.starts_with(y); });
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
        const std::string_view piece = folder.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (Ordinal(piece, b.View(), [](auto x, auto y) { return x == y; })) return true;
        if (slash == std::string_view::npos) return false;
        start = slash + 1;
    }
}
