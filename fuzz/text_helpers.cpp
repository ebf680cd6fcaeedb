// The text helpers on arbitrary bytes: no crash, no sanitizer report, and the fast
// byte paths agree with the UTF-16 code-unit definitions.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/text/BXStringExtension.h"
#include "foundation/text/IntParse.h"
#include "foundation/text/InvariantCase.h"
#include "foundation/text/Utf16.h"

using BX::Text::Utf16;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

int32_t ReferenceTime33(const std::u16string& units) {
    uint32_t h = 0;
    for (char16_t c : units) h = h * 33u + c;
    return static_cast<int32_t>(h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte splits the input into two texts.
    if (size == 0) return 0;
    const size_t cut = data[0] % size;
    const std::string_view all(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string_view a = all.substr(0, std::min(cut, all.size()));
    const std::string_view b = all.substr(a.size());

    const std::u16string ua = Utf16::FromUtf8(a);
    const std::u16string ub = Utf16::FromUtf8(b);
    Check(BXStringExtension::GetTime33HashCode(a) == ReferenceTime33(ua));
    Check(BXStringExtension::BXStartsWith(a, b) == std::u16string_view(ua).starts_with(ub));
    Check(BXStringExtension::BXEndsWith(a, b) == std::u16string_view(ua).ends_with(ub));
    Check(Utf16::OrdinalEquals(a, b) == (ua == ub));
    // Decoding is idempotent once the text is well-formed.
    const std::string clean = Utf16::ToUtf8(ua);
    Check(Utf16::IsWellFormed(clean));
    Check(Utf16::FromUtf8(clean) == ua);
    if (Utf16::IsWellFormed(a)) Check(clean == a);

    (void)BXStringExtension::BXIsInFolder(a, b);
    const std::string lower = BX::Text::InvariantCase::ToLower(a);
    Check(BX::Text::InvariantCase::ToLower(lower) == lower || !Utf16::IsWellFormed(a));

    int32_t value = 0;
    if (BX::Text::IntParse::TryParseInt32(a, value)) {
        Check(std::to_string(value) == std::to_string(std::strtoll(std::string(a).c_str(), nullptr, 10)));
    } else {
        Check(value == 0);
    }
    return 0;
}
