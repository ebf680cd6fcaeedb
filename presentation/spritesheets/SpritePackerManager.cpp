/*
 * Routes image bindings to one packer per tag and owns those packers. Adding creates a missing
 * packer from the size stored for its tag, while removing and looking up never create one.
 * Regaining focus rebuilds the sheets whose textures were lost.
 */
#include "presentation/spritesheets/SpritePackerManager.h"

#include "foundation/debug/Debug.h"

namespace BX::SpritePacker {

void SpritePackerManager::AddTextureAndReference(std::string_view path, std::string_view tag,
                                                 UI::BXRuntimeImage* image) {
    if (path.empty() || !image) return;
    auto it = spritePackers.find(tag);
    if (it == spritePackers.end()) {
        PackSheetFormat format;
        // Read only when the packer is made, so a size has to be registered before the tag's first
        // image; without one the struct's defaults stand.
        if (auto f = sheetFormats.find(tag); f != sheetFormats.end()) format = f->second;
        it = spritePackers
                 .emplace(std::string(tag), std::make_shared<Packer>(std::string(tag), format.width, format.height,
                                                                     kPadding, format.format))
                 .first;
    }
    // Held here: a binding that lets images go may run script-facing code.
    std::shared_ptr<Packer> packer = it->second;
    packer->AddTextureAndReference(path, image);
}

void SpritePackerManager::RemoveTextureReference(std::string_view path, std::string_view tag,
                                                 UI::BXRuntimeImage* image) {
    if (path.empty() || !image) return;
    if (auto it = spritePackers.find(tag); it != spritePackers.end()) {
        // A second owner keeps the packer alive through the call, even if that call leads to
        // ReleaseAll.
        std::shared_ptr<Packer> packer = it->second;
        packer->RemoveTextureReference(path, image);
    }
}

void SpritePackerManager::SetSheetSize(std::string_view tag, int width, int height, int format) {
    constexpr int kMax = engine::render::RenderTexture::kMaxSize;
    if (width < 1 || height < 1 || width > kMax || height > kMax) {
        Debug::LogErrorFormat("[Packer] sheet size {0}x{1} for \"{2}\" is outside 1..{3}; not changed", width, height,
                              tag, kMax);
        return;
    }
    sheetFormats.insert_or_assign(std::string(tag),
                                  PackSheetFormat{width, height, static_cast<engine::render::RenderTextureFormat>(format)});
}

void SpritePackerManager::ReleaseAll() {
    // The map is emptied before anything is released, so code reached from Release finds no old
    // sheet here, and a sheet it adds goes into the fresh map without disturbing this loop.
    auto packers = std::exchange(spritePackers, {});
    for (auto& [_, packer] : packers) packer->Release();
}

// The pointer is borrowed and the map keeps ownership, so don't hold it across ReleaseAll.
Packer* SpritePackerManager::sheet(std::string_view tag) const {
    auto it = spritePackers.find(tag);
    return it == spritePackers.end() ? nullptr : it->second.get();
}

void SpritePackerManager::OnApplicationFocus(bool focused) {
    if (!focused) return;
    for (auto& [_, packer] : spritePackers) {
        if (!packer->RenderTextureLost()) continue;
        // Dropped first, so that the reload spends no sheet space on entries without images.
        packer->FreeEmptySprites(nullptr);
        packer->ReloadSprites();
    }
}

}  // namespace BX::SpritePacker
