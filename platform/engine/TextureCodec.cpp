// Texture decoding (PNG over libpng, JPEG over libjpeg-turbo) and PNG encoding over
// stb's writer, with zlib for the deflate stream.
//
// Decoded bytes come from outside (bundles, the CDN, the script HTTP cache, scripts), so
// they go to libraries that check every length and code they read, and the size in the
// header is checked before any pixel is decoded. Damage that a decoder could patch over
// (a bad chunk checksum, a JPEG that ends early or holds corrupt entropy data) refuses
// the image instead.
//
// The encoder is deterministic: per row the filter with the smallest sum of absolute
// filtered bytes, deflate at level 1, and a zlib header whose window is the smallest
// one that covers the data. That is how the placeholder image's PNG bytes were made, so
// the placeholder encodes to exactly those bytes.
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE
#include <cstdlib>
#include <cstring>
#include <string>

#include <jpeglib.h>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Log.h"

namespace {

// The filtered scanlines, deflated into a zlib stream allocated with malloc (stb frees it).
unsigned char* DeflateForPng(unsigned char* data, int length, int* outLength, int /*quality*/) {
    *outLength = 0;
    if (length < 0) return nullptr;
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return nullptr;
    const uLong bound = deflateBound(&z, static_cast<uLong>(length));
    auto* out = static_cast<unsigned char*>(std::malloc(bound + 6));
    if (!out) {
        deflateEnd(&z);
        return nullptr;
    }
    // CMF: deflate with the smallest window (256 bytes up to 32 KiB) that covers the data.
    int windowLog = 8;
    while (windowLog < 15 && (1 << windowLog) < length) ++windowLog;
    const unsigned cmf = static_cast<unsigned>(((windowLog - 8) << 4) | 8);
    unsigned flg = 0;  // level 1: the "fastest" level flag, no dictionary
    flg += 31 - ((cmf << 8) + flg) % 31;
    out[0] = static_cast<unsigned char>(cmf);
    out[1] = static_cast<unsigned char>(flg);
    z.next_in = data;
    z.avail_in = static_cast<uInt>(length);
    z.next_out = out + 2;
    z.avail_out = static_cast<uInt>(bound);
    const int rc = deflate(&z, Z_FINISH);
    const size_t body = bound - z.avail_out;
    deflateEnd(&z);
    if (rc != Z_STREAM_END) {
        std::free(out);
        return nullptr;
    }
    const uLong adler = adler32(adler32(0, nullptr, 0), data, static_cast<uInt>(length));
    unsigned char* tail = out + 2 + body;
    tail[0] = static_cast<unsigned char>(adler >> 24);
    tail[1] = static_cast<unsigned char>(adler >> 16);
    tail[2] = static_cast<unsigned char>(adler >> 8);
    tail[3] = static_cast<unsigned char>(adler);
    *outLength = static_cast<int>(body + 6);
    return out;
}

}  // namespace

#define STBIW_ZLIB_COMPRESS DeflateForPng
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace engine {
namespace {

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* p = static_cast<const uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

std::vector<uint8_t> Encode(int width, int height, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> out;
    bool opaque = true;
    for (size_t i = 3; i < rgba.size() && opaque; i += 4) opaque = rgba[i] == 255;
    if (opaque) {
        std::vector<uint8_t> rgb;
        rgb.reserve(rgba.size() / 4 * 3);
        for (size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
        stbi_write_png_to_func(&AppendBytes, &out, width, height, 3, rgb.data(), width * 3);
    } else {
        stbi_write_png_to_func(&AppendBytes, &out, width, height, 4, rgba.data(), width * 4);
    }
    return out;
}

const std::vector<uint8_t>& PlaceholderPng() {
    static const std::vector<uint8_t> png = Encode(8, 8, Texture2D::PlaceholderPixels());
    return png;
}

// ---- decoding ----
//
// Both libraries report errors by longjmp. The functions that call them therefore keep
// nothing with a destructor in their own frames: what they fill lives in the caller's
// DecodeJob, and every temporary text is gone before a library call can jump.

// A progressive JPEG is decoded scan by scan over the whole image; files carry about
// ten scans, and a flood of tiny scans would only cost time.
constexpr int kMaxJpegScans = 64;
// Working memory libjpeg-turbo may take for a whole-image coefficient buffer (a 4096 x
// 4096 progressive colour image needs about 100 MiB); it has no backing store, so a file
// asking for more is refused.
constexpr long kMaxJpegWorkBytes = 160L << 20;
// The largest chunk libpng buffers (only PLTE and tRNS are buffered: the pixel data is
// streamed and every other chunk skipped).
constexpr png_alloc_size_t kMaxPngChunkBytes = 1 << 20;

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

struct DecodeJob {
    std::span<const uint8_t> data;
    size_t at = 0;  // PNG read position
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    std::vector<uint8_t*> rows;
    std::string failure;  // why the bytes were refused
};

bool SizeAllowed(DecodeJob& job, uint64_t width, uint64_t height) {
    if (width == 0 || height == 0 || width > uint64_t(Texture2D::kMaxDecodeSize) ||
        height > uint64_t(Texture2D::kMaxDecodeSize) || width * height > uint64_t(Texture2D::kMaxDecodePixels)) {
        job.failure = "image too large (" + std::to_string(width) + " x " + std::to_string(height) + ")";
        return false;
    }
    job.width = static_cast<int>(width);
    job.height = static_cast<int>(height);
    return true;
}

// Sizes the pixels and the row table; false (with the reason) when memory runs out.
bool AllocatePixels(DecodeJob& job) {
    try {
        const size_t stride = size_t(job.width) * 4;
        job.rgba.assign(stride * size_t(job.height), 0);
        job.rows.resize(size_t(job.height));
        for (size_t y = 0; y < job.rows.size(); ++y) job.rows[y] = job.rgba.data() + y * stride;
        return true;
    } catch (const std::bad_alloc&) {
        job.failure = "out of memory";
        return false;
    }
}

void NoteCorrupt(DecodeJob& job, const char* message) {
    job.failure = "image data is corrupt: ";
    job.failure += message;
}

void PngError(png_structp png, png_const_charp message) {
    NoteCorrupt(*static_cast<DecodeJob*>(png_get_error_ptr(png)), message);
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}  // errors alone refuse an image

void PngRead(png_structp png, png_bytep out, size_t n) {
    auto* job = static_cast<DecodeJob*>(png_get_io_ptr(png));
    if (job->data.size() - job->at < n) png_error(png, "the data ends inside a chunk");
    std::memcpy(out, job->data.data() + job->at, n);
    job->at += n;
}

bool DecodePng(DecodeJob& job) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, PngError, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        job.failure = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &job, PngRead);
    png_set_chunk_malloc_max(png, kMaxPngChunkBytes);
    png_set_chunk_cache_max(png, 64);
    // Only IHDR, PLTE, tRNS, IDAT and IEND are read; text, profiles and the like are
    // skipped unparsed. A checksum that does not match refuses the image, whatever the
    // chunk.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_read_info(png, info);
    if (!SizeAllowed(job, png_get_image_width(png, info), png_get_image_height(png, info))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // Everything becomes 8-bit RGBA; 16-bit samples keep their high byte.
    const int colour = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    if (depth == 16) png_set_strip_16(png);
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(job.width) * 4 || !AllocatePixels(job)) {
        if (job.failure.empty()) job.failure = "unsupported pixel layout";
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_read_image(png, job.rows.data());
    png_read_end(png, nullptr);  // the chunks after the pixels, up to IEND, must be whole too
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

struct JpegErrors {
    jpeg_error_mgr mgr;  // first: libjpeg hands back a pointer to it
    std::jmp_buf jump;
    DecodeJob* job;
};

[[noreturn]] void JpegFail(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    char text[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, text);
    NoteCorrupt(*errors->job, text);
    std::longjmp(errors->jump, 1);
}

// Level -1 is a warning: data that ends early or does not decode, which the library
// would fill with grey. Such an image is refused. Other levels are traces.
void JpegMessage(j_common_ptr cinfo, int level) {
    if (level < 0) JpegFail(cinfo);
}

void JpegProgress(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number <= kMaxJpegScans) return;
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    errors->job->failure = "image data is corrupt: more than " + std::to_string(kMaxJpegScans) + " scans";
    std::longjmp(errors->jump, 1);
}

bool DecodeJpeg(DecodeJob& job) {
    jpeg_decompress_struct cinfo{};
    JpegErrors errors{};
    errors.job = &job;
    cinfo.err = jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = JpegFail;
    errors.mgr.emit_message = JpegMessage;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = JpegProgress;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kMaxJpegWorkBytes;
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, job.data.data(), static_cast<unsigned long>(job.data.size()));
    jpeg_read_header(&cinfo, TRUE);
    if (!SizeAllowed(job, cinfo.image_width, cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    cinfo.out_color_space = JCS_EXT_RGBA;  // grey and colour alike; CMYK is refused
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 4 || int64_t(cinfo.output_width) != job.width ||
        int64_t(cinfo.output_height) != job.height || !AllocatePixels(job)) {
        if (job.failure.empty()) job.failure = "unsupported pixel layout";
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = job.rows[cinfo.output_scanline];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// PNG or JPEG by their signatures; anything else is no image.
bool DecodeImage(DecodeJob& job) {
    const std::span<const uint8_t> d = job.data;
    if (d.size() >= sizeof kPngSignature && std::memcmp(d.data(), kPngSignature, sizeof kPngSignature) == 0)
        return DecodePng(job);
    if (d.size() >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return DecodeJpeg(job);
    job.failure = "not an image";
    return false;
}

}  // namespace

const std::vector<uint8_t>& Texture2D::PlaceholderPixels() {
    static const std::vector<uint8_t> pixels = [] {
        // A red question mark on white; '#' is red.
        static const char* const kRows[8] = {
            "  ####  ", " ##  ## ", " ##  ## ", "    ##  ", "   ##   ", "        ", "   ##   ", "   ##   ",
        };
        std::vector<uint8_t> rgba;
        rgba.reserve(8 * 8 * 4);
        for (const char* row : kRows)
            for (int x = 0; x < 8; ++x) {
                const bool red = row[x] == '#';
                rgba.insert(rgba.end(), {255, static_cast<uint8_t>(red ? 0 : 255), static_cast<uint8_t>(red ? 0 : 255), 255});
            }
        return rgba;
    }();
    return pixels;
}

bool Texture2D::LoadImage(std::span<const uint8_t> data) {
    DecodeJob job;
    job.data = data;
    if (!DecodeImage(job)) {
        Log::Error("[Texture2D] LoadImage of \"" + name() + "\": " + job.failure + " (" + std::to_string(data.size()) +
                   " bytes); the placeholder image is used");
        width_ = height_ = 8;
        pixels_ = PlaceholderPixels();
        png_ = PlaceholderPng();
        format_ = TextureFormat::RGBA32;
        uploaded_ = pixels_;
        hasUpload_ = true;
        return false;
    }
    width_ = job.width;
    height_ = job.height;
    pixels_ = std::move(job.rgba);
    png_.assign(data.begin(), data.end());
    format_ = TextureFormat::RGBA32;
    uploaded_ = pixels_;
    hasUpload_ = true;
    return true;
}

const std::vector<uint8_t>& Texture2D::uploadedPixels() const {
    if (hasUpload_) return uploaded_;
    hasUpload_ = true;
    const size_t expected = width_ > 0 && height_ > 0 ? size_t(width_) * size_t(height_) * 4 : 0;
    if (!pixels_.empty()) {
        uploaded_ = pixels_;
    } else if (!png_.empty()) {
        // A bundle's texture: its bytes are decoded at its first draw, by the same
        // decoders and within the same limits as LoadImage; a decode that disagrees with
        // the header draws nothing.
        DecodeJob job;
        job.data = png_;
        if (!DecodeImage(job)) {
            Log::Error("[Texture2D] \"" + name() + "\": its image bytes cannot be decoded (" + job.failure +
                       "); it draws nothing");
        } else if (job.width != width_ || job.height != height_) {
            Log::Error("[Texture2D] \"" + name() + "\": its image does not have the size its header gave; it draws nothing");
        } else {
            uploaded_ = std::move(job.rgba);
        }
    } else if (expected > 0 && width_ <= kMaxSize && height_ <= kMaxSize) {
        uploaded_.assign(expected, 0);
    }
    if (uploaded_.size() != expected) uploaded_.clear();
    return uploaded_;
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
    if (!isReadable()) {
        Log::Error("[Texture2D] EncodeToPNG of \"" + name() + "\": the texture is not readable");
        return {};
    }
    return Encode(width_, height_, pixels_);
}

void Texture2D::Apply(bool /*updateMipmaps*/, bool makeNoLongerReadable) {
    if (!pixels_.empty()) {
        hasUpload_ = true;
        if (makeNoLongerReadable) {
            uploaded_ = std::move(pixels_);
        } else {
            uploaded_ = pixels_;
        }
    }
    if (makeNoLongerReadable) std::vector<uint8_t>().swap(pixels_);
}

bool Texture2D::SetPixels32(int width, int height, std::vector<uint8_t> rgba) {
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) return false;
    if (format_ == TextureFormat::RGB24)
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    if (width != width_ || height != height_) {
        // The uploaded copy keeps its old size until Apply; a draw before that reads none.
        uploaded_.clear();
        hasUpload_ = true;
    }
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    png_.clear();  // the bytes it was made from no longer describe it
    return true;
}

}  // namespace engine
