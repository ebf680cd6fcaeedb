// Image decoding on arbitrary bytes (downloaded, cached or handed over by scripts): an
// image decodes within the size limits, with exactly width x height RGBA pixels, and
// re-encodes to the same pixels; anything else leaves the 8 x 8 placeholder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Log.h"

using engine::Texture2D;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::SetConsoleLevel(99), true);
    (void)quiet;
    const std::span<const uint8_t> bytes(data, size);
    Texture2D t("fuzz", 1, 1);
    if (!t.LoadImage(bytes)) {
        if (t.width() != 8 || t.height() != 8 || t.pixels() != Texture2D::PlaceholderPixels()) std::abort();
        return 0;
    }
    const int64_t w = t.width(), h = t.height();
    if (w <= 0 || h <= 0 || w > Texture2D::kMaxDecodeSize || h > Texture2D::kMaxDecodeSize) std::abort();
    if (t.pixels().size() != size_t(w * h * 4)) std::abort();
    if (t.encoded().size() != size || !std::equal(t.encoded().begin(), t.encoded().end(), data)) std::abort();
    if (w * h <= 64 * 64) {
        Texture2D again("again", 1, 1);
        if (!again.LoadImage(t.EncodeToPNG()) || again.pixels() != t.pixels()) std::abort();
    }
    return 0;
}
