#pragma once
// Render textures: textures that draws write into, held on the CPU (RGBA8, top row
// first, like Texture2D's pixels). A render texture is created (its pixels allocated,
// cleared to (0, 0, 0, 0)) by Create or by its first use, and released by Release; the
// device may lose the contents (LoseContents, a test hook), after which IsCreated is
// false until the next Create or use, which starts from cleared pixels again.
//
// Temporaries come from one pool: GetTemporary hands out a free texture of the same
// description or makes one, ReleaseTemporary gives it back; temporaryLiveCount counts
// those handed out and not given back (a leak check). Free ones left unused for
// kTemporaryIdleFrames frames are destroyed by the frame pass. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Texture.h"

namespace engine::render {

// Render-texture formats (the engine's codes; every format is stored as RGBA8 here).
enum class RenderTextureFormat : int { ARGB32 = 0, Depth = 1, Default = 7 };
enum class RenderTextureReadWrite : int { Default = 0, Linear = 1, sRGB = 2 };

class RenderTexture final : public Texture {
public:
    // Largest side; sides outside 1..kMaxSize are clamped with a logged error.
    static constexpr int kMaxSize = 8192;
    static constexpr int kTemporaryIdleFrames = 30;

    RenderTexture(int width, int height, int depth, RenderTextureFormat format = RenderTextureFormat::ARGB32,
                  std::string name = {});
    ~RenderTexture() override;

    int depth() const { return depth_; }
    RenderTextureFormat format() const { return format_; }
    bool useMipMap = false;
    bool autoGenerateMips = true;
    int antiAliasing = 1;
    RenderTextureReadWrite readWrite = RenderTextureReadWrite::Default;

    // Allocates the pixels (cleared) when not created; true when created afterwards.
    bool Create();
    bool IsCreated() const { return !pixels_.empty(); }
    // Frees the pixels; the next use creates the texture again.
    void Release();
    // Test hook: the device lost the contents (a context loss); IsCreated turns false.
    void LoseContents() { Release(); }

    // Hints a draw gives: the contents may be thrown away / the next draw reads them.
    // Both are counted so tests see that they were given; neither changes the pixels.
    void DiscardContents() { ++discardCount_; }
    void MarkRestoreExpected() { ++restoreHintCount_; }
    int discardCount() const { return discardCount_; }
    int restoreHintCount() const { return restoreHintCount_; }

    // The pixels, width * height * 4 bytes; creates the texture when it is not created.
    std::vector<uint8_t>& pixels();

    // The pool of temporaries.
    static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depth = 0,
                                                       RenderTextureFormat format = RenderTextureFormat::ARGB32,
                                                       RenderTextureReadWrite readWrite = RenderTextureReadWrite::Default,
                                                       int antiAliasing = 1);
    // Gives a temporary back; one that is not out of the pool is logged and ignored.
    static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);
    static int temporaryLiveCount();
    // Free temporaries in the pool (made earlier, not handed out now).
    static int temporaryFreeCount();
    // Destroys free temporaries unused for more than idleFrames frames (the frame pass
    // calls it with kTemporaryIdleFrames).
    static void ReleaseIdleTemporaries(int idleFrames);

    // The render target that draws and ReadPixels use when none is named: nullptr is
    // the screen. Blit makes its destination active.
    static RenderTexture* active();
    static void SetActive(RenderTexture* texture);

private:
    int depth_;
    RenderTextureFormat format_;
    std::vector<uint8_t> pixels_;
    int discardCount_ = 0;
    int restoreHintCount_ = 0;
};

}  // namespace engine::render
