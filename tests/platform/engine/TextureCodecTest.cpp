/*
 * Checks a texture's path from raw pixels to PNG bytes and back, along with the cases where that
 * path breaks off. Pixels go in as four bytes each, EncodeToPNG produces the file bytes and
 * LoadImage reads them into another texture. Bytes that cannot be decoded leave a placeholder
 * picture and one logged error.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Log.h"

using engine::Texture2D;

namespace {

// Fills row by row with a different slope per channel, so swapped axes or channels would show. The
// casts wrap past 255: row 20 gives 260, stored as 4.
std::vector<uint8_t> Gradient(int w, int h, bool withAlpha) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rgba.insert(rgba.end(), {static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 13),
                                     static_cast<uint8_t>((x + y) * 3), static_cast<uint8_t>(withAlpha ? x * 5 : 255)});
    return rgba;
}

// The PNG header's colour type byte.
int ColourType(const std::vector<uint8_t>& png) { return png.size() > 25 ? png[25] : -1; }

}  // namespace

TEST(TextureCodecTest, EncodeThenDecodeGivesThePixelsBack) {
    for (bool alpha : {false, true}) {
        Texture2D source("src", 1, 1);
        ASSERT_TRUE(source.SetPixels32(37, 21, Gradient(37, 21, alpha)));
        const std::vector<uint8_t> png = source.EncodeToPNG();
        // In PNG, colour type 6 is RGB with alpha and 2 is RGB alone.
        EXPECT_EQ(ColourType(png), alpha ? 6 : 2) << "opaque images are written as RGB";
        Texture2D decoded("dst", 1, 1);
        ASSERT_TRUE(decoded.LoadImage(png));
        EXPECT_EQ(decoded.width(), 37);
        EXPECT_EQ(decoded.height(), 21);
        EXPECT_EQ(decoded.pixels(), source.pixels());
        EXPECT_EQ(decoded.encoded(), png);
        EXPECT_EQ(decoded.EncodeToPNG(), png) << "the encoder is deterministic";
    }
}

TEST(TextureCodecTest, BytesThatAreNoImageLeaveThePlaceholder) {
    // The last case has a correct PNG signature but ends inside the header chunk, so checking the
    // signature alone would not be enough.
    const std::vector<std::vector<uint8_t>> cases = {
        {},
        {'h', 'e', 'l', 'l', 'o'},
        {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'},  // cut short
    };
    for (const auto& bytes : cases) {
        engine::LogCapture log;
        Texture2D t("net", 1, 1);
        EXPECT_FALSE(t.LoadImage(bytes));
        // The texture started as 1 x 1, so the 8 x 8 size shows that the failed load put the
        // placeholder in.
        EXPECT_EQ(t.width(), 8);
        EXPECT_EQ(t.height(), 8);
        EXPECT_EQ(t.pixels(), Texture2D::PlaceholderPixels());
        EXPECT_EQ(t.encoded(), t.EncodeToPNG());
        EXPECT_EQ(log.Errors().size(), 1u);
    }
}

TEST(TextureCodecTest, ApplyWithoutReadableCopyReleasesThePixels) {
    Texture2D t("t", 1, 1);
    ASSERT_TRUE(t.SetPixels32(4, 4, Gradient(4, 4, false)));
    t.Apply(false, false);
    EXPECT_TRUE(t.isReadable());
    // The second argument gives up the readable pixels. The size stays known, but encoding then
    // returns nothing and logs an error.
    t.Apply(false, true);
    EXPECT_FALSE(t.isReadable());
    EXPECT_EQ(t.width(), 4);
    engine::LogCapture log;
    EXPECT_TRUE(t.EncodeToPNG().empty());
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST(TextureCodecTest, SetPixelsChecksTheSize) {
    Texture2D t("t", 1, 1);
    // Four pixels need 16 bytes, so 15 are refused. A zero width is refused even though the empty
    // data would match it.
    EXPECT_FALSE(t.SetPixels32(2, 2, std::vector<uint8_t>(15)));
    EXPECT_FALSE(t.SetPixels32(0, 2, {}));
    EXPECT_TRUE(t.SetPixels32(2, 2, std::vector<uint8_t>(16)));
}
