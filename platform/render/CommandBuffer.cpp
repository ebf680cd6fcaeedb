/*
 * Records render commands as plain data and replays them in order against a CommandContext. The
 * recording methods only append, so sizes, temporaries and the current target are resolved in
 * Execute, and one buffer can run again for cameras of other sizes. Temporaries live in the
 * context rather than the buffer, so buffers run with the same context can share them by id until
 * ReleaseAll.
 */
#include "platform/render/CommandBuffer.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/Material.h"
#include "platform/render/Graphics.h"
#include "platform/render/Screen.h"

namespace engine::render {
namespace {

// For a camera side of 1920, -2 gives 960. The lower bound of 1 matters for small targets: side -4
// of a 3-pixel camera would otherwise be 0.
int Side(int side, int cameraSide) {
    if (side >= 0) return side;
    return std::max(1, cameraSide / -side);
}

// The pointer goes into the context's vector, so it holds only until an entry is added or erased.
std::shared_ptr<RenderTexture>* FindTemporary(CommandContext& context, int nameId) {
    for (auto& [id, texture] : context.temporaries)
        if (id == nameId) return &texture;
    return nullptr;
}

// The texture an identifier names, or nullptr (logged) for a temporary not taken.
std::shared_ptr<Texture> Resolve(CommandContext& context, const RenderTargetIdentifier& id, const std::string& buffer) {
    switch (id.kind()) {
        case RenderTargetIdentifier::Kind::CurrentActive:
            if (context.target) return context.target;
            return Screen::framebuffer();
        case RenderTargetIdentifier::Kind::Temporary:
            if (auto* t = FindTemporary(context, id.nameId())) return *t;
            Log::Error("[CommandBuffer] \"" + buffer + "\" names a temporary it has not taken");
            return nullptr;
        case RenderTargetIdentifier::Kind::Texture:
            return id.texture();
    }
    return nullptr;
}

}  // namespace

void CommandContext::ReleaseAll() {
    for (auto& [_, texture] : temporaries) RenderTexture::ReleaseTemporary(texture);
    temporaries.clear();
}

void CommandBuffer::GetTemporaryRT(int nameId, int width, int height, int depth, FilterMode filter) {
    Command c{Op::GetTemporary};
    c.nameId = nameId;
    c.width = width;
    c.height = height;
    c.depth = depth;
    c.filter = filter;
    commands_.push_back(std::move(c));
}

void CommandBuffer::ReleaseTemporaryRT(int nameId) {
    Command c{Op::ReleaseTemporary};
    c.nameId = nameId;
    commands_.push_back(std::move(c));
}

void CommandBuffer::Blit(RenderTargetIdentifier source, RenderTargetIdentifier target) {
    Command c{Op::Blit};
    c.a = std::move(source);
    c.b = std::move(target);
    commands_.push_back(std::move(c));
}

void CommandBuffer::SetGlobalTexture(int nameId, RenderTargetIdentifier texture) {
    Command c{Op::SetGlobalTexture};
    c.nameId = nameId;
    c.a = std::move(texture);
    commands_.push_back(std::move(c));
}

void CommandBuffer::Execute(CommandContext& context) const {
    for (const Command& c : commands_) {
        switch (c.op) {
            case Op::GetTemporary: {
                auto texture = RenderTexture::GetTemporary(Side(c.width, context.cameraWidth),
                                                           Side(c.height, context.cameraHeight), c.depth);
                texture->filterMode = c.filter;
                // Taking an id again replaces its texture: the old one is given back and the id
                // keeps a single entry, which lets FindTemporary stop at the first match.
                if (auto* existing = FindTemporary(context, c.nameId)) {
                    RenderTexture::ReleaseTemporary(*existing);
                    *existing = std::move(texture);
                } else {
                    context.temporaries.emplace_back(c.nameId, std::move(texture));
                }
                break;
            }
            case Op::ReleaseTemporary: {
                auto& list = context.temporaries;
                auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.first == c.nameId; });
                // Releasing an id that is not taken does nothing.
                if (it != list.end()) {
                    RenderTexture::ReleaseTemporary(it->second);
                    list.erase(it);
                }
                break;
            }
            case Op::Blit: {
                auto source = Resolve(context, c.a, name);
                // The target must be a RenderTexture. Any other texture becomes null in the cast,
                // and the blit is skipped while later commands still run.
                auto target = std::dynamic_pointer_cast<RenderTexture>(Resolve(context, c.b, name));
                if (!source || !target) break;
                Graphics::Blit(source.get(), target.get());
                break;
            }
            case Op::SetGlobalTexture:
                // A temporary that was not taken resolves to nullptr, and that null is what gets
                // passed on as the global texture.
                Shader::SetGlobalTexture(c.nameId, Resolve(context, c.a, name));
                break;
        }
    }
}

}  // namespace engine::render
