#pragma once
// Command buffers: lists of render commands a camera runs at one of its events (after
// the opaque geometry, after the skybox). Temporaries a buffer takes live until the
// camera has rendered, unless the buffer gives them back earlier. Main thread only.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Texture.h"
#include "platform/render/RenderTexture.h"

namespace engine::render {

// Where in a camera's rendering its command buffers run.
enum class CameraEvent { AfterForwardOpaque, AfterSkybox };

// A render target a command names: the target being drawn, a temporary by property id,
// or a texture.
class RenderTargetIdentifier {
public:
    static RenderTargetIdentifier CurrentActive() { return RenderTargetIdentifier(Kind::CurrentActive, 0, nullptr); }
    static RenderTargetIdentifier Temporary(int nameId) { return RenderTargetIdentifier(Kind::Temporary, nameId, nullptr); }
    RenderTargetIdentifier(std::shared_ptr<Texture> texture)
        : RenderTargetIdentifier(Kind::Texture, 0, std::move(texture)) {}

    enum class Kind { CurrentActive, Temporary, Texture };
    Kind kind() const { return kind_; }
    int nameId() const { return nameId_; }
    const std::shared_ptr<Texture>& texture() const { return texture_; }

private:
    RenderTargetIdentifier(Kind kind, int nameId, std::shared_ptr<Texture> texture)
        : kind_(kind), nameId_(nameId), texture_(std::move(texture)) {}
    Kind kind_;
    int nameId_;
    std::shared_ptr<Texture> texture_;
};

// What a buffer runs against: the camera's target (nullptr: the screen), its size, and
// the temporaries taken so far (given back by ReleaseAll once the camera is done).
struct CommandContext {
    std::shared_ptr<RenderTexture> target;
    int cameraWidth = 0, cameraHeight = 0;
    std::vector<std::pair<int, std::shared_ptr<RenderTexture>>> temporaries;
    void ReleaseAll();
};

class CommandBuffer {
public:
    explicit CommandBuffer(std::string name = {}) : name(std::move(name)) {}

    // A temporary render target under a property id. A negative side is the camera's
    // side divided by its magnitude (-1: the camera's size, -2: half of it).
    void GetTemporaryRT(int nameId, int width, int height, int depth = 0, FilterMode filter = FilterMode::Point);
    void ReleaseTemporaryRT(int nameId);
    void Blit(RenderTargetIdentifier source, RenderTargetIdentifier target);
    void SetGlobalTexture(int nameId, RenderTargetIdentifier texture);
    void Clear() { commands_.clear(); }
    size_t commandCount() const { return commands_.size(); }

    void Execute(CommandContext& context) const;

    std::string name;

private:
    enum class Op { GetTemporary, ReleaseTemporary, Blit, SetGlobalTexture };
    struct Command {
        Op op;
        int nameId = 0, width = 0, height = 0, depth = 0;
        FilterMode filter = FilterMode::Point;
        RenderTargetIdentifier a = RenderTargetIdentifier::CurrentActive();
        RenderTargetIdentifier b = RenderTargetIdentifier::CurrentActive();
    };
    std::vector<Command> commands_;
};

}  // namespace engine::render
