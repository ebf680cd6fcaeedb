/*
 * Runs full-target draws, copies rendered pixels back into a texture and keeps the draw log. Blit
 * logs the draw, resolves source and target to raw pixel images, lets the shader name pick a
 * raster routine, and then makes the target active, which is where a following ReadPixels reads
 * from. The log and the scratch copy are static state shared by all calls, without locks.
 */
#include "platform/render/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/Log.h"
#include "platform/render/Screen.h"
#include "platform/render/detail/Raster.h"

namespace engine::render {
namespace {

struct LogState {
    bool recording = false;
    std::vector<DrawRecord> records;
};

LogState& TheLog() {
    static auto& log = *new LogState;
    return log;
}

// A null target is logged under the framebuffer's id and size, so t is never null here. While
// recording is off this returns before touching the framebuffer or copying a material.
void Record(Texture* source, RenderTexture* target, const Material* material, int pass) {
    LogState& log = TheLog();
    if (!log.recording) return;
    RenderTexture* t = target ? target : Screen::framebuffer().get();
    DrawRecord r;
    r.shader = material && material->shader() ? material->shader()->name() : std::string();
    r.pass = pass;
    r.sourceId = source ? source->GetInstanceID() : 0;
    r.sourceWidth = source ? source->width() : 0;
    r.sourceHeight = source ? source->height() : 0;
    r.targetId = t->GetInstanceID();
    r.targetWidth = t->width();
    r.targetHeight = t->height();
    // Copied so that a later change to the caller's material does not alter the logged entry.
    if (material) r.material = std::make_shared<Material>(*material);
    log.records.push_back(std::move(r));
}

// A source that is also the target is read from a copy, as a device would need.
detail::SourceImage Unaliased(Texture* source, RenderTexture* target, std::vector<uint8_t>& copy) {
    detail::SourceImage image = detail::ImageOf(source);
    RenderTexture* t = target ? target : Screen::framebuffer().get();
    if (image && source == t) {
        // The returned image only points into this buffer, so the buffer must outlive it. Without
        // the copy, the draw would read texels it had already overwritten.
        copy.assign(image.pixels, image.pixels + size_t(image.width) * size_t(image.height) * 4);
        image.pixels = copy.data();
    }
    return image;
}

}  // namespace

void Graphics::Blit(Texture* source, RenderTexture* target) { Blit(source, target, nullptr, -1); }

void Graphics::Blit(Texture* source, RenderTexture* target, const Material* material, int pass) {
    static const int st2 = Shader::PropertyToID("_MainTex_ST2");
    static auto& copy = *new std::vector<uint8_t>;
    Record(source, target, material, pass);
    const detail::SourceImage image = Unaliased(source, target, copy);
    const detail::TargetImage out = detail::TargetOf(target);
    const std::string* shader = material && material->shader() ? &material->shader()->name() : nullptr;
    if (shader && *shader == "Hidden/Copy") {
        // With ST2 = (2, 2, -0.5, -0.5), u = 0.25 reads the source at 0 and u = 0.75 reads it at
        // 1, so the source fills the middle half of the target and the rest keeps its texels.
        const Vector4 v = material->GetVector(st2);
        detail::MappedCopy(image, out, v.x, v.y, v.z, v.w, true);
    } else if (shader && *shader == "Hidden/RotateClockwise90") {
        detail::RotateClockwise90(image, out);
    } else {
        detail::MappedCopy(image, out, 1, 1, 0, 0, false);
    }
    RenderTexture::SetActive(target);
}

bool Graphics::ReadPixels(Texture2D& into, Rect source, int destX, int destY) {
    if (!into.isReadable()) {
        Log::Error("[Texture2D] ReadPixels into \"" + into.name() + "\": the texture is not readable");
        return false;
    }
    RenderTexture* from = RenderTexture::active() ? RenderTexture::active() : Screen::framebuffer().get();
    const std::vector<uint8_t>& src = from->pixels();
    const int sw = from->width(), sh = from->height();
    const int dw = into.width(), dh = into.height();
    // Whole pixels, then clipped against the source and the destination together.
    int sx = static_cast<int>(std::floor(source.x)), sy = static_cast<int>(std::floor(source.y));
    // The size is truncated while the corner is floored: x = -0.5 becomes -1, and a width of 0.9
    // becomes 0, which copies nothing.
    int w = static_cast<int>(source.width), h = static_cast<int>(source.height);
    int dx = destX, dy = destY;
    const int askedW = w, askedH = h;
    auto clip = [](int& s, int& d, int& n, int sourceSize, int destSize) {
        // Moving one start moves the other by the same amount, so pixels stay paired. With s = -3,
        // d = 0, n = 10 and both sizes 8, this gives s = 0, d = 3, n = 7, and the last step cuts n
        // to 5.
        if (s < 0) { d -= s; n += s; s = 0; }
        if (d < 0) { s -= d; n += d; d = 0; }
        n = std::min({n, sourceSize - s, destSize - d});
    };
    clip(sx, dx, w, sw, dw);
    clip(sy, dy, h, sh, dh);
    if (w != askedW || h != askedH)
        Log::Warning("[Texture2D] ReadPixels of " + std::to_string(askedW) + "x" + std::to_string(askedH) +
                     " into \"" + into.name() + "\" reaches outside; the part inside is read");
    // Must come before TakePixels, so that a read of nothing leaves the texture's pixels where
    // they are.
    if (w <= 0 || h <= 0) return false;
    std::vector<uint8_t> px = into.TakePixels();  // edited in place: no second buffer of its size
    for (int row = 0; row < h; ++row) {
        // The rectangle counts rows from the bottom but memory starts with the top row: in a
        // source 4 high, y = 0 is memory row 3.
        const uint8_t* in = src.data() + (size_t(sh - 1 - (sy + row)) * size_t(sw) + size_t(sx)) * 4;
        uint8_t* out = px.data() + (size_t(dh - 1 - (dy + row)) * size_t(dw) + size_t(dx)) * 4;
        std::memcpy(out, in, size_t(w) * 4);
    }
    into.SetPixels32(dw, dh, std::move(px));
    return true;
}

const std::shared_ptr<Texture2D>& Graphics::whiteTexture() {
    // Built on the first call and never destroyed, so the returned reference stays valid until the
    // process ends.
    static auto& white = *new std::shared_ptr<Texture2D>([] {
        auto t = std::make_shared<Texture2D>("White", 4, 4, TextureFormat::RGBA32, false);
        t->SetPixels32(4, 4, std::vector<uint8_t>(4 * 4 * 4, 255));
        t->Apply(false, false);
        return t;
    }());
    return white;
}

void DrawLog::Start() { TheLog().recording = true; }
// The records stay after Stop, and a later Start appends to them; only Clear empties the list.
void DrawLog::Stop() { TheLog().recording = false; }
bool DrawLog::recording() { return TheLog().recording; }
const std::vector<DrawRecord>& DrawLog::records() { return TheLog().records; }
void DrawLog::Clear() { TheLog().records.clear(); }

}  // namespace engine::render
