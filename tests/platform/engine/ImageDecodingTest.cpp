// Decoding of images from outside: every PNG layout becomes 8-bit RGBA as written, JPEGs
// decode in colour and grey, and damaged or oversized files are refused with the
// placeholder and one logged error (the size from the header, before any pixel).
#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <zlib.h>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Log.h"

using engine::Texture2D;
using Bytes = std::vector<uint8_t>;

namespace {

// ---- fixtures made with the libraries' own writers ----

struct PngSpec {
    // colour takes libpng's PNG_COLOR_TYPE_ values, and depth is the number of bits per sample,
    // not per pixel.
    int width = 0, height = 0, colour = 0, depth = 8;
    bool interlaced = false;
    Bytes samples;                     // packed rows, as the file stores them
    std::vector<png_color> palette;    // for PNG_COLOR_TYPE_PALETTE
    Bytes alphaOfIndex;                // tRNS of a palette image
    png_color_16 colourKey{};          // tRNS of a grey or RGB image
    // Needs its own flag, because a key of all zeros is a valid colour, black.
    bool keyed = false;
};

// libpng's write callback: the io pointer is the Bytes given to png_set_write_fn, which collects
// the file piece by piece.
void AppendPng(png_structp png, png_bytep data, size_t n) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

Bytes WritePng(const PngSpec& s) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, so a failed write marks the test as
    // failed and returns no bytes.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "the test's PNG writer failed";
        return {};
    }
    png_set_write_fn(png, &out, AppendPng, nullptr);
    png_set_IHDR(png, info, png_uint_32(s.width), png_uint_32(s.height), s.depth, s.colour,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), int(s.palette.size()));
    if (!s.alphaOfIndex.empty()) png_set_tRNS(png, info, s.alphaOfIndex.data(), int(s.alphaOfIndex.size()), nullptr);
    if (s.keyed) png_set_tRNS(png, info, nullptr, 0, &s.colourKey);
    png_write_info(png, info);
    // The row length comes from the data, so height must not be 0 and the samples must fill whole
    // rows: 8 bytes of 16-bit grey in 2 rows give 4 bytes each.
    const size_t stride = s.samples.size() / size_t(s.height);
    std::vector<png_bytep> rows;
    for (int y = 0; y < s.height; ++y) rows.push_back(const_cast<png_bytep>(s.samples.data() + size_t(y) * stride));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes WriteJpeg(int width, int height, bool grey, bool progressive, const Bytes& samples) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    // With a null buffer the library allocates one itself; mem and size are final only after
    // jpeg_finish_compress.
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    c.input_components = grey ? 1 : 3;
    c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // Picks its settings from the input colour space, so that is set above, while quality and
    // progression come after it or they would be overwritten.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    const size_t stride = size_t(width) * size_t(c.input_components);
    // The library advances next_scanline with each row written, so it serves as loop counter and
    // row index in one.
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + c.next_scanline * stride);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    Bytes out(mem, mem + size);
    jpeg_destroy_compress(&c);
    // The output buffer belongs to the caller; destroying the compressor does not release it.
    std::free(mem);
    return out;
}

Bytes Repeat(std::initializer_list<uint8_t> pixel, int count) {
    Bytes out;
    for (int i = 0; i < count; ++i) out.insert(out.end(), pixel);
    return out;
}

// PNG stores its numbers with the high byte first. The caller makes sure that four bytes are
// there.
uint32_t Be32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | uint32_t(b[at + 3]);
}
void PutBe32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

// Offset of the first chunk of that type (its length field), or npos.
size_t FindChunk(const Bytes& png, const char* type) {
    // Starts behind the 8-byte signature. A chunk is its data plus 12 bytes for length, type and
    // checksum, so from IHDR at 8 with 13 data bytes the next chunk is at 33.
    for (size_t at = 8; at + 8 <= png.size(); at += 12 + Be32(png, at))
        if (std::equal(type, type + 4, png.begin() + long(at) + 4)) return at;
    return std::string::npos;
}

// A chunk with a correct checksum.
Bytes Chunk(const char* type, const Bytes& data) {
    // Sized once and written into: GCC 12 warns (-Warray-bounds) about a false overflow
    // when a short vector is grown by insert in optimised builds.
    Bytes c(12 + data.size());
    // The length field counts the data alone, without type or checksum.
    PutBe32(c, 0, uint32_t(data.size()));
    std::copy(type, type + 4, c.begin() + 4);
    std::copy(data.begin(), data.end(), c.begin() + 8);
    // The checksum covers type and data but not the length field; the inner call supplies zlib's
    // starting value.
    const uLong crc = crc32(crc32(0, nullptr, 0), c.data() + 4, uInt(4 + data.size()));
    PutBe32(c, c.size() - 4, uint32_t(crc));
    return c;
}

Bytes Opaque4x4Png() {
    Texture2D t("src", 1, 1);
    Bytes rgba;
    // Red climbs in steps of 16 up to 240, so no two of the 16 pixels are alike.
    for (int i = 0; i < 16; ++i) rgba.insert(rgba.end(), {uint8_t(i * 16), uint8_t(255 - i), 7, 255});
    EXPECT_TRUE(t.SetPixels32(4, 4, rgba));
    return t.EncodeToPNG();
}

}  // namespace

// Every colour type, depth and interlacing comes out as the RGBA the samples stand for.
TEST(ImageDecoding, EveryPngLayoutBecomesRgba) {
    struct Case {
        const char* why;
        PngSpec spec;
        Bytes rgba;  // 2 x 2 expected
    };
    const std::vector<png_color> palette = {{10, 20, 30}, {200, 100, 0}};
    auto spec = [](int colour, int depth, bool interlaced, Bytes samples) {
        PngSpec s;
        s.width = s.height = 2;
        s.colour = colour;
        s.depth = depth;
        s.interlaced = interlaced;
        s.samples = std::move(samples);
        return s;
    };
    PngSpec indexed = spec(PNG_COLOR_TYPE_PALETTE, 8, false, {0, 1, 1, 0});
    indexed.palette = palette;
    // Index 0 is opaque and index 1 has alpha 64.
    indexed.alphaOfIndex = {255, 64};
    PngSpec keyed = spec(PNG_COLOR_TYPE_RGB, 8, false, {1, 2, 3, 4, 5, 6, 1, 2, 3, 7, 8, 9});
    // The fields run index, red, green, blue, grey, so this key is the colour 1, 2, 3, which
    // pixels one and three of the samples have.
    keyed.colourKey = {0, 1, 2, 3, 0};
    keyed.keyed = true;
    // Rows of 1-bit samples start at the top bit of their own byte: 0x40 reads 0, 1 and 0x80 reads
    // 1, 0. A 16-bit sample has its high byte first, so 0xAB 0xCD becomes 0xAB.
    const Case cases[] = {
        {"8-bit grey is copied to all three channels",
         spec(PNG_COLOR_TYPE_GRAY, 8, false, {0, 85, 170, 255}),
         {0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 255, 255, 255, 255, 255}},
        {"1-bit grey widens to 0 and 255",
         spec(PNG_COLOR_TYPE_GRAY, 1, false, {0x40, 0x80}),
         {0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255}},
        {"16-bit grey keeps the high byte",
         spec(PNG_COLOR_TYPE_GRAY, 16, false, {0xAB, 0xCD, 0x12, 0x34, 0, 0xFF, 0xFF, 0}),
         {0xAB, 0xAB, 0xAB, 255, 0x12, 0x12, 0x12, 255, 0, 0, 0, 255, 0xFF, 0xFF, 0xFF, 255}},
        {"grey with alpha keeps the alpha",
         spec(PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {9, 0, 9, 128, 9, 255, 200, 1}),
         {9, 9, 9, 0, 9, 9, 9, 128, 9, 9, 9, 255, 200, 200, 200, 1}},
        {"interlaced 16-bit RGB is put back in place",
         spec(PNG_COLOR_TYPE_RGB, 16, true, {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0, 10, 0, 11, 0, 12, 0}),
         {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}},
        {"a palette with per-index alpha",
         indexed,
         {10, 20, 30, 255, 200, 100, 0, 64, 200, 100, 0, 64, 10, 20, 30, 255}},
        {"an RGB colour key becomes transparent",
         keyed,
         {1, 2, 3, 0, 4, 5, 6, 255, 1, 2, 3, 0, 7, 8, 9, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Bytes png = WritePng(c.spec);
        Texture2D t("layout", 1, 1);
        engine::LogCapture log;
        ASSERT_TRUE(t.LoadImage(png));
        EXPECT_EQ(t.width(), 2);
        EXPECT_EQ(t.height(), 2);
        EXPECT_EQ(t.pixels(), c.rgba);
        // The texture keeps the file's bytes as they came and does not encode its pixels anew.
        EXPECT_EQ(t.encoded(), png);
        EXPECT_TRUE(log.Errors().empty());
    }
}

TEST(ImageDecoding, JpegsDecodeInColourAndGrey) {
    struct Case {
        const char* why;
        bool grey, progressive;
    };
    for (const Case& c : {Case{"baseline colour", false, false}, Case{"progressive colour", false, true},
                          Case{"greyscale", true, false}}) {
        SCOPED_TRACE(c.why);
        // Ten rows are not a whole number of 8 x 8 blocks, so the padding below the last row has
        // to be cut off.
        const int w = 24, h = 10;
        const Bytes jpeg = WriteJpeg(w, h, c.grey, c.progressive, c.grey ? Repeat({90}, w * h) : Repeat({200, 100, 50}, w * h));
        Texture2D t("photo", 1, 1);
        ASSERT_TRUE(t.LoadImage(jpeg));
        ASSERT_EQ(t.width(), w);
        ASSERT_EQ(t.height(), h);
        const uint8_t want[4] = {uint8_t(c.grey ? 90 : 200), uint8_t(c.grey ? 90 : 100), uint8_t(c.grey ? 90 : 50), 255};
        // JPEG is lossy, so each channel may be off by 3; i % 4 picks red, green, blue or alpha,
        // which is 255 throughout.
        for (size_t i = 0; i < t.pixels().size(); ++i)
            ASSERT_NEAR(t.pixels()[i], want[i % 4], 3) << "byte " << i;
        EXPECT_EQ(t.encoded(), jpeg);
    }
}

// Damaged and oversized files: refused with the placeholder and exactly one error.
TEST(ImageDecoding, DamagedAndOversizedFilesAreRefused) {
    const Bytes png = Opaque4x4Png();
    const size_t ihdr = FindChunk(png, "IHDR"), idat = FindChunk(png, "IDAT"), iend = FindChunk(png, "IEND");
    ASSERT_NE(idat, std::string::npos);
    auto withSize = [&](uint32_t w, uint32_t h) {
        Bytes b = png;
        // Behind the chunk's length and type, 4 bytes each, come the width at 8 and the height at
        // 12.
        PutBe32(b, ihdr + 8, w);
        PutBe32(b, ihdr + 12, h);
        // A correct checksum, so only the size check can refuse it.
        const uLong crc = crc32(crc32(0, nullptr, 0), b.data() + ihdr + 4, 17);
        // The checksum covers 4 bytes of type and 13 of data, 17 in all, and so sits at 4 + 17 =
        // 21.
        PutBe32(b, ihdr + 21, uint32_t(crc));
        return b;
    };
    // A single changed bit, used below on the first byte of a checksum while the data stays as it
    // was.
    auto flipped = [&](size_t at) {
        Bytes b = png;
        b[at] ^= 0x01;
        return b;
    };
    auto cut = [&](size_t n) { return Bytes(png.begin(), png.begin() + long(n)); };
    Bytes textBadCrc = png;
    {
        Bytes text = Chunk("tEXt", {'k', 0, 'v'});
        // The chunk's last byte belongs to its checksum, so the text itself is intact and only the
        // sum is wrong.
        text.back() ^= 0xFF;
        textBadCrc.insert(textBadCrc.begin() + long(idat), text.begin(), text.end());
    }
    Bytes shortPixels = png;  // a whole zlib stream that holds only the first row
    {
        Bytes row = {0, 1, 2, 3};
        // compressBound gives the worst case; compress puts the real length into n, and the buffer
        // is trimmed to it.
        Bytes z(compressBound(uLong(row.size())));
        uLongf n = uLongf(z.size());
        ASSERT_EQ(compress(z.data(), &n, row.data(), uLong(row.size())), Z_OK);
        z.resize(n);
        // Chunk adds a correct checksum, so the missing pixels are the only thing left to refuse.
        const Bytes c = Chunk("IDAT", z);
        // Everything from the first IDAT up to IEND gives way to the one short chunk, so no real
        // pixel data remains.
        shortPixels.erase(shortPixels.begin() + long(idat), shortPixels.begin() + long(iend));
        shortPixels.insert(shortPixels.begin() + long(idat), c.begin(), c.end());
    }
    const Bytes jpeg = WriteJpeg(16, 16, false, false, Repeat({1, 2, 3}, 256));
    Bytes wideJpeg = jpeg;  // the frame header claims 16 x 5000
    for (size_t i = 2; i + 9 < wideJpeg.size(); ++i)
        if (wideJpeg[i] == 0xFF && wideJpeg[i + 1] == 0xC0) {
            // From the marker FF C0, two bytes of length and one of precision put the height at
            // offset 5, high byte first: 5000 is 0x13 0x88.
            wideJpeg[i + 5] = 5000 >> 8;
            wideJpeg[i + 6] = 5000 & 0xFF;
            break;
        }

    struct Case {
        const char* why;
        Bytes bytes;
        const char* logged;  // a fragment of the error
    };
    // Sides up to 4096 are allowed, so one pixel more is "too large", while sizes of 0 and 2^31 -
    // 1 are reported as "corrupt". Cutting at IHDR + 12 leaves length, type and width but no
    // height.
    const Case cases[] = {
        {"a JPEG whose Huffman counts add up to more than 256", {0xff, 0xd8, 0xff, 0xc4, 0xb0, 0x00, 0x00, 0x04, 0xff}, "corrupt"},
        {"a JPEG cut in its scan", Bytes(jpeg.begin(), jpeg.begin() + long(jpeg.size() * 3 / 4)), "corrupt"},
        {"a JPEG without its end marker", Bytes(jpeg.begin(), jpeg.end() - 2), "corrupt"},
        {"a JPEG over 4096 pixels high", wideJpeg, "too large"},
        {"a PNG 4097 pixels wide", withSize(4097, 4), "too large"},
        {"a PNG 4096 x 4097", withSize(4096, 4097), "too large"},
        {"a PNG 2^31 - 1 pixels high", withSize(4, 0x7fffffff), "corrupt"},
        {"a PNG 0 pixels wide", withSize(0, 4), "corrupt"},
        {"a PNG cut inside IHDR", cut(ihdr + 12), "corrupt"},
        {"a PNG cut inside IDAT", cut(idat + 8 + Be32(png, idat) / 2), "corrupt"},
        {"a PNG cut before IEND", cut(iend), "corrupt"},
        {"a PNG whose IDAT claims 2 GiB", [&] {
             // Keeps the chunk's header and 12 bytes behind it, then claims a length far beyond
             // the end of the file.
             Bytes b = cut(idat + 20);
             PutBe32(b, idat, 0x7fffffff);
             return b;
         }(), "corrupt"},
        {"a PNG with a bad IHDR checksum", flipped(ihdr + 21), "corrupt"},
        {"a PNG with a bad IDAT checksum", flipped(idat + 8 + Be32(png, idat)), "corrupt"},
        {"a PNG with a bad checksum on a text chunk", textBadCrc, "corrupt"},
        {"a PNG with pixel data for one row of four", shortPixels, "corrupt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A new capture for each case, so the count of one error cannot include those of earlier
        // files.
        engine::LogCapture log;
        Texture2D t("cdn", 1, 1);
        EXPECT_FALSE(t.LoadImage(c.bytes));
        // The refused texture takes on the 8 x 8 placeholder and does not keep its former 1 x 1.
        EXPECT_EQ(t.width(), 8);
        EXPECT_EQ(t.height(), 8);
        EXPECT_EQ(t.pixels(), Texture2D::PlaceholderPixels());
        EXPECT_EQ(t.encoded(), t.EncodeToPNG()) << "encoded() is the placeholder's PNG";
        ASSERT_EQ(log.Errors().size(), 1u);
        // The message carries the texture's name in quotes, which tells the reader of a log which
        // image failed.
        EXPECT_NE(log.Errors()[0].find("\"cdn\""), std::string::npos) << log.Errors()[0];
        EXPECT_NE(log.Errors()[0].find(c.logged), std::string::npos) << log.Errors()[0];
    }
    // The untouched files still decode.
    Texture2D ok("ok", 1, 1);
    // Both sources of the damaged copies load, so the refusals above come from the damage done;
    // one texture takes both files in turn.
    EXPECT_TRUE(ok.LoadImage(png));
    EXPECT_TRUE(ok.LoadImage(jpeg));
}
