#include "foundation/text/InvariantCase.h"

#include <gtest/gtest.h>

using BX::Text::InvariantCase;

TEST(InvariantCase, LowerTable) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"Assets/BXResources/UI/Icon_01.PNG", "assets/bxresources/ui/icon_01.png"},
        {"already lower 123 !?", "already lower 123 !?"},
        {"I", "i"},                                  // no Turkish rule
        {"\xC4\xB0", "i"},                            // dotted capital I: simple mapping
        {"\xE2\x84\xAA", "k"},                        // Kelvin sign
        {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"},  // ÉTÉ
        {"\xC3\x97", "\xC3\x97"},                    // × has no case
        {"\xD0\x9F\xD1\x80\xD0\x98", "\xD0\xBF\xD1\x80\xD0\xB8"},  // ПрИ
        {"\xCE\xA3", "\xCF\x83"},                    // Σ -> σ, no final-sigma rule
        {"\xE4\xB8\xAD", "\xE4\xB8\xAD"},
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\x80"},    // outside the BMP: unchanged
    };
    for (const auto& c : cases) EXPECT_EQ(InvariantCase::ToLower(c.in), c.out) << c.in;
}

TEST(InvariantCase, AppendLowerReusesTheTarget) {
    std::string out = "Assets/";
    InvariantCase::AppendLower(out, "Foo/BAR");
    EXPECT_EQ(out, "Assets/foo/bar");
}
