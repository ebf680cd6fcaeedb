/*
 * Checks string helpers with tables of input and expected result: a 32-bit hash, prefix and suffix
 * tests, and a folder lookup in a path. UTF-8 input is treated as UTF-16 code units, which matters
 * for the hash and for malformed bytes. Null is accepted as input and yields 0 or false.
 */
#include "foundation/text/BXStringExtension.h"

#include <gtest/gtest.h>

#include <string>

TEST(BXStringExtension, Time33Table) {
    // Each step computes hash * 33 + code unit in 32 bits. For abc: 97, then 97 * 33 + 98 = 3299,
    // then 3299 * 33 + 99 = 108966. Hashing the two UTF-8 bytes of é would give 6604 and not 233.
    const struct {
        const char* text;
        int32_t hash;
    } cases[] = {
        {nullptr, 0},
        {"", 0},
        {"a", 97},
        {"abc", 108966},
        {"ui/icon.png", -1256114935},        // wraps past 2^31: negative
        {"abcdefgh", -352954972},            // wraps more than once
        {"hello world", 1239941340},         // wrapped back to positive
        {"\xC3\xA9", 0xE9},                 // é: one code unit
        {"\xE4\xB8\xAD", 0x4E2D},           // 中: one code unit
        {"\xF0\x9F\x98\x80", 0xD83D * 33 + 0xDE00},  // 😀: a surrogate pair
        {"\xFF", 0xFFFD},                   // malformed byte: the replacement character
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BXStringExtension::GetTime33HashCode(c.text), c.hash) << (c.text ? c.text : "(null)");
    }
}

TEST(BXStringExtension, Time33MatchesUnsignedReference) {
    std::string text;
    // Characters run from ! to z, all ASCII, so one byte equals one code unit and the simple loop
    // below is a valid reference.
    for (int i = 0; i < 200; ++i) text.push_back(static_cast<char>('!' + i % 90));
    uint32_t h = 0;
    // Unsigned arithmetic wraps modulo 2^32 by definition, whereas signed overflow would be
    // undefined.
    for (char c : text) h = h * 33u + static_cast<unsigned char>(c);
    EXPECT_EQ(BXStringExtension::GetTime33HashCode(text), static_cast<int32_t>(h));
}

TEST(BXStringExtension, EndsWithAndStartsWithTable) {
    // A null on either side gives false, even for two nulls, while an empty second string matches
    // any first string that is not null.
    const struct {
        const char* a;
        const char* b;
        bool ends, starts;
    } cases[] = {
        {"a.bundle", ".bundle", true, false},
        {"a.bundle", "a.", false, true},
        {nullptr, ".bundle", false, false},
        {"a.bundle", nullptr, false, false},
        {nullptr, nullptr, false, false},
        {"anything", "", true, true},
        {"", "", true, true},
        {"", "x", false, false},
        {"le", "bundle", false, false},
        {"Assets/X.PNG", ".png", false, false},     // ordinal: case counts
        {"caf\xC3\xA9", "\xC3\xA9", true, false},   // é
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9", true, true},
        {"x\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", true, false},
        {"ab\xFF", "\xEF\xBF\xBD", true, false},    // a malformed byte reads as U+FFFD
    };
    for (const auto& c : cases) {
        // A std::string must not be built from a null pointer, so null entries get a printable
        // label.
        const std::string label = std::string(c.a ? c.a : "(null)") + " | " + (c.b ? c.b : "(null)");
        EXPECT_EQ(BXStringExtension::BXEndsWith(c.a, c.b), c.ends) << label;
        EXPECT_EQ(BXStringExtension::BXStartsWith(c.a, c.b), c.starts) << label;
    }
}

TEST(BXStringExtension, AcceptsStdStrings) {
    const std::string a = "Sound/Music/theme.mp3";
    const std::string b = "Sound/";
    EXPECT_TRUE(BXStringExtension::BXStartsWith(a, b));
    EXPECT_TRUE(BXStringExtension::BXEndsWith(a, std::string_view(".mp3")));
    EXPECT_FALSE(BXStringExtension::BXEndsWith(a, nullptr));
}

TEST(BXStringExtension, IsInFolderTable) {
    // The results follow from cutting the path at its last slash, splitting the front part at each
    // slash and comparing whole pieces, case included. "/abs/x" leaves "/abs", whose pieces are an
    // empty one and abs. "Sound/Music/theme.mp3" has no empty piece, so an empty name fails there.
    // An empty path gives false even for an empty name.
    const struct {
        const char* path;
        const char* name;
        bool in;
    } cases[] = {
        {"Sound/Music/theme.mp3", "Music", true},
        {"Sound/Music/theme.mp3", "Sound", true},
        {"Sound/Music/theme.mp3", "theme.mp3", false},   // only folder names count
        {"Sound/Music/theme.mp3", "Mus", false},
        {"Sound/Music/theme.mp3", "music", false},
        {"Sound/Music/theme.mp3", "", false},
        {"Sound//theme.mp3", "", true},                  // empty pieces are kept
        {"/abs/x", "", true},
        {"/abs/x", "abs", true},
        {"theme.mp3", "theme.mp3", false},
        {"theme.mp3", "", true},                         // the directory part is empty
        {"", "", false},
        {nullptr, "Music", false},
        {"Sound/Music/theme.mp3", nullptr, false},
        {"\xE9\x9F\xB3/a.mp3", "\xE9\x9F\xB3", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BXStringExtension::BXIsInFolder(c.path, c.name), c.in)
            << (c.path ? c.path : "(null)") << " | " << (c.name ? c.name : "(null)");
    }
}
