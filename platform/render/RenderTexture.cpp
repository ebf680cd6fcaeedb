/*
 * Implements CPU-held render textures, the pool of temporaries and the active-target slot. A
 * texture owns no pixels until Create or pixels() allocates them, and an empty pixel vector is
 * what marks it as not created. GetTemporary and ReleaseTemporary flip a flag on pool entries and
 * stamp the frame, and ReleaseIdleTemporaries uses both to decide what to destroy. Pool and active
 * target are process-wide.
 */
#include "platform/render/RenderTexture.h"

#include <algorithm>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Log.h"

namespace engine::render {
namespace {

// A side of 0 becomes 1 and 9000 becomes 8192. As no side is below 1, a created texture has at
// least 4 bytes, so its pixel vector is never empty.
int ClampSide(int side, const char* what) {
    if (side >= 1 && side <= RenderTexture::kMaxSize) return side;
    Log::Error(std::string("[RenderTexture] a ") + what + " of " + std::to_string(side) + " is outside 1.." +
               std::to_string(RenderTexture::kMaxSize) + "; clamped");
    return std::clamp(side, 1, RenderTexture::kMaxSize);
}

// The description is kept beside the texture because readWrite and antiAliasing are public there
// and may change after the hand-out; matching uses these stored values.
struct PoolEntry {
    std::shared_ptr<RenderTexture> texture;
    int width, height, depth, antiAliasing;
    RenderTextureFormat format;
    RenderTextureReadWrite readWrite;
    // This flag, not the reference count, says whether the texture is free. One that its user
    // drops without giving back stays here and keeps counting as live.
    bool inUse;
    int lastUsedFrame;
};

struct Pool {
    std::vector<PoolEntry> entries;
    int nextId = 1;
};

Pool& ThePool() {
    static auto& pool = *new Pool;
    return pool;
}

// A handle rather than a plain pointer, so a destroyed target reads as null, which means the
// screen.
Handle<RenderTexture>& ActiveTarget() {
    static auto& active = *new Handle<RenderTexture>;
    return active;
}

}  // namespace

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format, std::string name)
    : Texture(std::move(name)), depth_(depth), format_(format) {
    width_ = ClampSide(width, "width");
    height_ = ClampSide(height, "height");
    wrapMode = TextureWrapMode::Clamp;
}

RenderTexture::~RenderTexture() = default;

bool RenderTexture::Create() {
    if (pixels_.empty()) pixels_.assign(size_t(width_) * size_t(height_) * 4, 0);
    return true;
}

// Swapping with an empty vector gives the memory back; clear() would keep the capacity.
void RenderTexture::Release() { std::vector<uint8_t>().swap(pixels_); }

std::vector<uint8_t>& RenderTexture::pixels() {
    Create();
    return pixels_;
}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depth,
                                                           RenderTextureFormat format,
                                                           RenderTextureReadWrite readWrite, int antiAliasing) {
    // Clamped before the search, so an oversized request finds the entry that an earlier one made
    // at the clamped size.
    width = ClampSide(width, "temporary width");
    height = ClampSide(height, "temporary height");
    Pool& pool = ThePool();
    const int frame = Time::frameCount();
    for (PoolEntry& e : pool.entries) {
        if (e.inUse || e.width != width || e.height != height || e.depth != depth || e.format != format ||
            e.readWrite != readWrite || e.antiAliasing != antiAliasing)
            continue;
        // A reused texture keeps the pixels its last user left; only a newly made or released one
        // starts cleared.
        e.inUse = true;
        e.lastUsedFrame = frame;
        return e.texture;
    }
    auto texture = std::make_shared<RenderTexture>(
        width, height, depth, format,
        "TempBuffer " + std::to_string(pool.nextId++) + " " + std::to_string(width) + "x" + std::to_string(height));
    texture->readWrite = readWrite;
    texture->antiAliasing = antiAliasing;
    pool.entries.push_back({texture, width, height, depth, antiAliasing, format, readWrite, true, frame});
    return texture;
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
    if (!texture) return;
    for (PoolEntry& e : ThePool().entries) {
        if (e.texture != texture) continue;
        if (!e.inUse) {
            Log::Warning("[RenderTexture] \"" + texture->name() + "\" was given back to the pool twice");
            return;
        }
        e.inUse = false;
        e.lastUsedFrame = Time::frameCount();
        return;
    }
    Log::Warning("[RenderTexture] \"" + texture->name() + "\" is not a temporary; not given back");
}

int RenderTexture::temporaryLiveCount() {
    const auto& entries = ThePool().entries;
    return static_cast<int>(std::count_if(entries.begin(), entries.end(), [](const PoolEntry& e) { return e.inUse; }));
}

int RenderTexture::temporaryFreeCount() {
    return static_cast<int>(ThePool().entries.size()) - temporaryLiveCount();
}

void RenderTexture::ReleaseIdleTemporaries(int idleFrames) {
    const int frame = Time::frameCount();
    auto& entries = ThePool().entries;
    std::erase_if(entries, [&](PoolEntry& e) {
        // With idleFrames = 30, a texture given back at frame 100 is kept through frame 130 and
        // destroyed at 131.
        if (e.inUse || frame - e.lastUsedFrame <= idleFrames) return false;
        // Frees the pixels at once, even if someone still holds a pointer to the texture.
        e.texture->Release();
        DestroyAsset(e.texture);
        return true;
    });
}

RenderTexture* RenderTexture::active() { return ActiveTarget().Get(); }

void RenderTexture::SetActive(RenderTexture* texture) { ActiveTarget() = texture; }

}  // namespace engine::render
