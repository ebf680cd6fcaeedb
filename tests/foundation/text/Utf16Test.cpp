/*
 * Converts UTF-8 to UTF-16 code units and back, and checks how malformed input is replaced by
 * U+FFFD.
 */
#include "foundation/text/Utf16.h"

#include <gtest/gtest.h>

using BX::Text::Utf16;

TEST(Utf16, DecodesToCodeUnits) {
    const struct {
        const char* utf8;
        std::u16string units;
        bool wellFormed;
    } cases[] = {
        {"abc", u"abc", true},
        {"\xC3\xA9", u"\u00E9", true},
        {"\xE2\x82\xAC", u"\u20AC", true},
        {"\xF0\x9F\x98\x80", u"\U0001F600", true},
        {"\xEF\xBF\xBD", u"\uFFFD", true},
        {"\xFF", u"\uFFFD", false},
        {"\xC0\xAF", u"\uFFFD\uFFFD", false},          // overlong: each byte on its own
        {"\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD", false},
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", false},  // encoded surrogate
        {"\xE2\x82", u"\uFFFD", false},                 // truncated: one replacement
        {"\xE2\x82" "a", u"\uFFFDa", false},
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", false},  // above U+10FFFF
    };
    for (const auto& c : cases) {
        // Malformed text still converts, so the flag is checked apart: "\xEF\xBF\xBD" and "\xFF"
        // both give U+FFFD, but only the first is well formed.
        EXPECT_EQ(Utf16::FromUtf8(c.utf8), c.units) << c.utf8;
        EXPECT_EQ(Utf16::IsWellFormed(c.utf8), c.wellFormed) << c.utf8;
    }
}

TEST(Utf16, RoundTripsAndReplacesLoneSurrogates) {
    // Holds sequences of one, two, three and four bytes; the four-byte one passes through a
    // surrogate pair.
    const std::string text = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80z";
    EXPECT_EQ(Utf16::ToUtf8(Utf16::FromUtf8(text)), text);
    EXPECT_EQ(Utf16::ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(Utf16::ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}
