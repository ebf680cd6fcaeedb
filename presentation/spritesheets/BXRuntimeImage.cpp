/*
 * Binds a UI image to a runtime sprite sheet and turns what it shows into a quad. Load and
 * OnEnable ask the manager for the binding, and the sheet answers through ShowSheet, which sets
 * the texture and rectangle that BuildMesh reads. The stored path and tag are the key under which
 * the image is later unbound, so they must match what was bound.
 */
#include "presentation/spritesheets/BXRuntimeImage.h"

#include "platform/engine/RectTransform.h"
#include "platform/render/UIDrawing.h"
#include "presentation/spritesheets/SpritePackerManager.h"

namespace BX::UI {

std::shared_ptr<engine::Texture> BXRuntimeImage::mainTexture() const {
    return engine::render::UIDrawing::MainTextureOf(*this);
}

// An inactive image only stores path and tag here; OnEnable does the binding later.
void BXRuntimeImage::Load(std::string_view path, std::string_view tag) {
    if (path == m_SpritePath) return;
    if (isActiveAndEnabled()) {
        if (!m_SpritePath.empty())
            if (auto* manager = SpritePacker::SpritePackerManager::Instance())
                manager->RemoveTextureReference(m_SpritePath, m_SpriteTag, this);
        texture = nullptr;
        if (!path.empty())
            if (auto* manager = SpritePacker::SpritePackerManager::Instance())
                manager->AddTextureAndReference(path, tag, this);
    }
    // Stored last because the removal above still needs the old path and tag.
    m_SpritePath = std::string(path);
    m_SpriteTag = std::string(tag);
}

void BXRuntimeImage::ForceSetToEmpty() {
    // Unbinding first keeps the sheet from holding (and later refreshing) an image that
    // no longer shows it.
    if (!m_SpritePath.empty())
        if (auto* manager = SpritePacker::SpritePackerManager::Existing())
            manager->RemoveTextureReference(m_SpritePath, m_SpriteTag, this);
    DropSheetBinding();
}

// Does not call the manager, so the sheet can use it while letting its own images go. uvRect keeps
// its last value.
void BXRuntimeImage::DropSheetBinding() {
    texture = nullptr;
    m_SpritePath.clear();
    m_SpriteTag.clear();
}

void BXRuntimeImage::ShowSheet(std::shared_ptr<engine::Texture> sheet, engine::Rect uv) {
    texture = std::move(sheet);
    uvRect = uv;
}

std::optional<QuadMesh> BXRuntimeImage::BuildMesh() const {
    const auto* rect = sceneObject()->GetComponent<engine::RectTransform>();
    const std::shared_ptr<engine::Texture> tex = mainTexture();
    if (!rect || !tex) return std::nullopt;
    const engine::Vector2 size = rect->size();
    // The pivot is the local origin: size 100x40 with pivot (0.5, 0.5) gives corners (-50, -20)
    // and (50, 20).
    const float x0 = -rect->pivot().x * size.x, y0 = -rect->pivot().y * size.y;
    const float x1 = x0 + size.x, y1 = y0 + size.y;
    // The texture's share of its own storage (1 unless it is padded).
    const float su = static_cast<float>(tex->width()) * tex->texelSize().x;
    const float sv = static_cast<float>(tex->height()) * tex->texelSize().y;
    // With 100 texels used of 128 stored, su is 0.78125, so uvRect.x 0.5 and width 0.25 give u0
    // 0.390625 and u1 0.5859375.
    const float u0 = uvRect.x * su, u1 = (uvRect.x + uvRect.width) * su;
    const float v0 = uvRect.y * sv, v1 = (uvRect.y + uvRect.height) * sv;
    QuadMesh mesh;
    mesh.vertices = {UIVertex{{x0, y0, 0}, color, {u0, v0}}, UIVertex{{x0, y1, 0}, color, {u0, v1}},
                     UIVertex{{x1, y1, 0}, color, {u1, v1}}, UIVertex{{x1, y0, 0}, color, {u1, v0}}};
    return mesh;
}

void BXRuntimeImage::OnEnable() {
    if (m_SpritePath.empty()) return;
    if (auto* manager = SpritePacker::SpritePackerManager::Instance())
        manager->AddTextureAndReference(m_SpritePath, m_SpriteTag, this);
}

void BXRuntimeImage::OnDisable() {
    if (!m_SpritePath.empty())
        if (auto* manager = SpritePacker::SpritePackerManager::Existing())
            manager->RemoveTextureReference(m_SpritePath, m_SpriteTag, this);
    texture = nullptr;
}

}  // namespace BX::UI
