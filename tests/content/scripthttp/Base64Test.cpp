/*
 * Checks the Base64 codec, the MD5 helper and the placeholder image against fixed expected values.
 * The tests share no state. The last one ties texture decoding and encoding to the bytes that
 * platform calls treat as no image, in both directions.
 */
#include "content/scripthttp/Base64.h"

#include <gtest/gtest.h>

#include <string>

#include "content/scripthttp/NetworkManager.h"
#include "foundation/platform/PlatformUtil.h"
#include "platform/engine/AssetBundle.h"

using BX::Util::Base64;

namespace {
std::vector<uint8_t> B(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }
}  // namespace

TEST(Base64Test, StandardVectors) {
    // The last input needs an explicit length, because its first byte is zero and would end a C
    // string. Its 24 bits split into 0, 1, 2, 3, hence ABCD.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe\xfd", "//79"},
        {std::string("\0\x10\x83", 3), "ABCD"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(Base64::Encode(B(plain)), encoded) << plain;
        EXPECT_EQ(Base64::Decode(encoded), B(plain)) << encoded;
    }
    // Long input: no line breaks.
    const std::string big(300, 'x');
    EXPECT_EQ(Base64::Encode(B(big)).find('\n'), std::string::npos);
}

TEST(Base64Test, MalformedTextDecodesToNothing) {
    // Covers wrong lengths, padding that is too long or misplaced, a line break, and a character
    // outside the alphabet. Empty text is different: it decodes to an empty value.
    for (const char* bad : {"Zg=", "Zg", "Z===", "Zm9v\n", "Zm=v", "Zm9-", "====", "Zg==Zg=="})
        EXPECT_FALSE(Base64::Decode(bad).has_value()) << bad;
}

TEST(Md5SumTest, StandardDigestsInLowerCaseHex) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        {"\xe4\xb8\xad\xe6\x96\x87", "a7bac2239fcdcb3a067903d8077c4a07"},
    };
    for (const auto& [text, digest] : cases) EXPECT_EQ(BX::NetworkManager::Md5Sum(text), digest) << text;
}

// The engine's placeholder image encodes to exactly the bytes the platform calls treat
// as "no image".
TEST(PlaceholderImageTest, EncodesToTheBogusBytes) {
    engine::Texture2D t("p", 1, 1);
    // A failed load still changes the texture: it now holds the placeholder, which the next two
    // checks rely on.
    EXPECT_FALSE(t.LoadImage(std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(t.EncodeToPNG(), BX::Util::Platform::PlatformUtil::BogusBytes());
    EXPECT_TRUE(BX::Util::Platform::PlatformUtil::isBogus(&t));
    // And the bogus bytes decode to the placeholder's pixels.
    engine::Texture2D d("d", 1, 1);
    EXPECT_TRUE(d.LoadImage(BX::Util::Platform::PlatformUtil::BogusBytes()));
    EXPECT_EQ(d.pixels(), engine::Texture2D::PlaceholderPixels());
}
