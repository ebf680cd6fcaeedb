/*
 * Packs textures into one shared render texture and points UI images at their rectangles. A
 * binding reuses an existing entry, or else loads the texture, finds a rectangle, copies the
 * pixels and schedules the source to be unloaded. When space runs out, it frees entries without
 * images, then repacks the rest, and finally lets the image show the texture itself through a
 * fallback record. While a path has such a record, a scheduled unload skips it. The render texture
 * and the rectangle packer are made on demand, so the sheet can be used again after Release.
 */
#include "presentation/spritesheets/Packer.h"

#include <algorithm>

#include "content/resources/ResourceManager.h"
#include "foundation/debug/Debug.h"
#include "foundation/framedriver/CoroutineManager.h"
#include "foundation/pools/ListPool.h"
#include "presentation/spritesheets/BXRuntimeImage.h"
#include "presentation/spritesheets/SheetCopy.h"

namespace BX::SpritePacker {
namespace {

using engine::render::RenderTexture;

bool Same(const engine::Handle<UI::BXRuntimeImage>& h, const UI::BXRuntimeImage* image) {
    return image && h.slot() == image->HandleSlot() && h.generation() == image->HandleGeneration();
}

std::shared_ptr<engine::Texture2D> LoadTexture(const std::string& path) {
    ResourceManager* resources = ResourceManager::Instance();
    if (!resources) return nullptr;
    auto texture = resources->Load<engine::Texture2D>(path, false);
    // A texture without pixels to copy counts as one that cannot be loaded.
    if (texture && (texture->width() <= 0 || texture->height() <= 0)) return nullptr;
    return texture;
}

void Unload(const std::string& path) {
    if (ResourceManager* resources = ResourceManager::Instance()) resources->Unload(path);
}

}  // namespace

Packer::Packer(std::string tag, int width, int height, int padding, engine::render::RenderTextureFormat format)
    : tag_(std::move(tag)), padding_(padding), width_(width), height_(height), format_(format) {
    Release();
}

engine::Material* Packer::CopyMaterial() {
    // The pointer is allocated once and never freed, so the material is not destroyed by static
    // destruction at exit.
    static auto& material = *new std::shared_ptr<engine::Material>;
    // Tried again at every binding while the shader is missing.
    if (!material) material = MakeCopyMaterial("PackerCopy");
    if (!material) Debug::LogError("[Packer] shader not found");
    return material.get();
}

// Needs rectPacker_ to exist. The pooled size record is given back inside PackRectangle, whether
// or not a place is found.
std::optional<IntRectangle> Packer::Pack(const engine::Texture2D& texture) {
    return rectPacker_->PackRectangle(rectPacker_->AllocateSize(texture.width(), texture.height()));
}

void Packer::AddTextureAndReference(std::string_view pathView, UI::BXRuntimeImage* image) {
    const std::string path(pathView);
    if (PackedSprite* entry = packedSprites_.Find(path)) {
        entry->AddReference(image);
        image->ShowSheet(renderTexture_, entry->GetUVRect());
        return;
    }
    std::shared_ptr<engine::Texture2D> texture = LoadTexture(path);
    // A failed load leaves no entry, so the next binding of the path tries again.
    if (!texture) return;
    if (texture->width() > width_ || texture->height() > height_) {
        Debug::LogError("[Packer] A texture size is bigger than the sprite sheet size!");
        return;
    }
    // Checked before a rectangle is taken, so a texture that cannot be copied uses no space in the
    // sheet.
    if (!CopyMaterial()) {
        ShowTextureItself(path, texture, image);
        return;
    }
    if (!rectPacker_) rectPacker_ = std::make_unique<RectanglePacker>(width_, height_, padding_);
    std::optional<IntRectangle> rect = Pack(*texture);
    if (!rect) {
        auto freed = Pool::ListPool<IntRectangle>::Get();
        FreeEmptySprites(freed.get());
        if (!freed->empty()) {
            rectPacker_->RecyclingRectangles(freed.get());
            // Recycled rectangles include the padding again.
            const bool roomy = std::any_of(freed->begin(), freed->end(), [&](IntRectangle r) {
                // r is a copy, so the list keeps its sizes. With padding 2, a freed 64x64
                // rectangle counts as 66x66 and could hold a 65x66 texture. Pack may still fail
                // after this test, and then the full repack follows.
                r.FillFreeRect(padding_);
                return r.HoldRect(texture->width(), texture->height());
            });
            if (roomy) rect = Pack(*texture);
        }
        Pool::ListPool<IntRectangle>::Release(std::move(freed));
        if (!rect) {
            ReloadSprites();
            rect = Pack(*texture);
        }
        if (!rect) {
            Debug::LogErrorFormat("{0}x{1} RT can not afford to all of the texture", width_, height_);
            ShowTextureItself(path, texture, image);
            return;
        }
    }
    // Makes the render texture on first use, so it must run before the images are handed
    // renderTexture_.
    CopyTex2RT(*texture, *rect);
    // In a 1024x1024 sheet, a 256x128 rectangle at (512, 0) becomes (0.5, 0, 0.25, 0.125).
    const engine::Rect uv = UVOf(*rect);
    PackedSprite& entry = packedSprites_.Insert(path, PackedSprite(*rect, uv));
    entry.AddReference(image);
    // Erases the fallback record too; were it still there next frame, the scheduled unload would
    // skip this path.
    AdoptFallback(path, entry);
    image->ShowSheet(renderTexture_, uv);
    UnloadAtNextFrame(path);
}

void Packer::RemoveTextureReference(std::string_view path, UI::BXRuntimeImage* image) {
    if (PackedSprite* entry = packedSprites_.Find(path)) entry->RemoveReference(image);
    auto it = fallbacks_.find(path);
    if (it == fallbacks_.end()) return;
    auto& images = it->second.images;
    std::erase_if(images, [&](const auto& h) { return h == nullptr || Same(h, image); });
    if (!images.empty()) return;
    // The last image showing the texture itself let it go: nothing else holds it.
    const std::string key = it->first;
    // key is a copy because erasing destroys the string that it->first refers to.
    fallbacks_.erase(it);
    Unload(key);
}

void Packer::FreeEmptySprites(std::vector<IntRectangle>* freedRects) {
    // Paths are noted first and erased after the walk, so the map does not change while ForEach
    // runs. GetReferenceCount prunes destroyed images, so an entry left with only those is freed
    // as well.
    auto noted = Pool::ListPool<std::string>::Get();
    packedSprites_.ForEach([&](const std::string& path, PackedSprite& entry) {
        if (entry.GetReferenceCount() != 0) return;
        if (freedRects) freedRects->push_back(entry.GetIntRect());
        noted->push_back(path);
    });
    for (const std::string& path : *noted) packedSprites_.Erase(path);
    Pool::ListPool<std::string>::Release(std::move(noted));
}

// Sources are loaded again because they are unloaded after their first copy. The old rectangles
// mean nothing to the new packer, and entries that fail are erased after the walk.
void Packer::ReloadSprites() {
    rectPacker_ = std::make_unique<RectanglePacker>(width_, height_, padding_);
    auto dropped = Pool::ListPool<std::string>::Get();
    packedSprites_.ForEach([&](const std::string& path, PackedSprite& entry) {
        std::shared_ptr<engine::Texture2D> texture = LoadTexture(path);
        if (!texture) {
            // Its images are let go and the entry dropped, so a later binding loads the
            // path afresh instead of showing an empty rectangle of the sheet.
            Debug::LogErrorFormat("[Packer] {0} not found when reload", path);
            entry.ClearReferences();
            dropped->push_back(path);
            return;
        }
        std::optional<IntRectangle> rect = Pack(*texture);
        if (!rect || !CopyTex2RT(*texture, *rect)) {
            // Its old rectangle may hold another texture now: its images show the texture
            // itself instead.
            if (!rect) Debug::LogErrorFormat("[Packer] {0} no space found when reload", path);
            ShowTextureItself(path, texture, entry.TakeReferences());
            dropped->push_back(path);
            return;
        }
        // Reset goes first because RefreshReferences hands out the stored rectangle.
        entry.Reset(*rect, UVOf(*rect));
        entry.RefreshReferences(renderTexture_);
        UnloadAtNextFrame(path);
    });
    for (const std::string& path : *dropped) packedSprites_.Erase(path);
    Pool::ListPool<std::string>::Release(std::move(dropped));
}

bool Packer::CopyTex2RT(engine::Texture2D& texture, const IntRectangle& rect) {
    if (!renderTexture_) renderTexture_ = MakeSheetTexture(width_, height_, format_, "PackedSheet[" + tag_ + "]");
    engine::Material* material = CopyMaterial();
    return material && CopyIntoRectangle(texture, *renderTexture_, *material, rect.x, rect.y, rect.width, rect.height);
}

// Images are let go before the render texture is destroyed, so none is left showing it.
void Packer::Release() {
    packedSprites_.ForEach([](const std::string&, PackedSprite& entry) { entry.ClearReferences(); });
    packedSprites_.Clear();
    auto fallbacks = std::exchange(fallbacks_, {});
    for (auto& [path, fallback] : fallbacks) {
        for (const auto& h : fallback.images)
            if (UI::BXRuntimeImage* image = h.Get()) image->DropSheetBinding();
        Unload(path);
    }
    if (renderTexture_) {
        renderTexture_->Release();
        engine::DestroyAsset(renderTexture_);
        renderTexture_.reset();
    }
    rectPacker_.reset();
}

// False before the first copy, when there is no render texture to lose.
bool Packer::RenderTextureLost() const { return renderTexture_ && !renderTexture_->IsCreated(); }

void Packer::ShowTextureItself(const std::string& path, const std::shared_ptr<engine::Texture2D>& texture,
                               UI::BXRuntimeImage* image) {
    std::vector<engine::Handle<UI::BXRuntimeImage>> images;
    if (image) images.emplace_back(image);
    ShowTextureItself(path, texture, std::move(images));
}

void Packer::ShowTextureItself(const std::string& path, const std::shared_ptr<engine::Texture2D>& texture,
                               std::vector<engine::Handle<UI::BXRuntimeImage>> images) {
    Fallback& fallback = fallbacks_[path];
    fallback.texture = texture;
    for (const auto& h : images) {
        UI::BXRuntimeImage* image = h.Get();
        if (!image) continue;
        // defaultUV replaces the sheet rectangle an image may still have from an earlier binding.
        image->ShowSheet(texture, defaultUV);
        if (std::none_of(fallback.images.begin(), fallback.images.end(), [&](const auto& f) { return Same(f, image); }))
            fallback.images.push_back(h);
    }
    if (fallback.images.empty()) fallbacks_.erase(path);
}

void Packer::AdoptFallback(const std::string& path, PackedSprite& entry) {
    auto it = fallbacks_.find(path);
    if (it == fallbacks_.end()) return;
    // AddReference ignores duplicates, so the image just bound may also be in the record.
    for (const auto& h : it->second.images)
        if (UI::BXRuntimeImage* image = h.Get()) entry.AddReference(image);
    fallbacks_.erase(it);
    entry.RefreshReferences(renderTexture_);
}

void Packer::UnloadAtNextFrame(const std::string& path) {
    CoroutineManager* coroutines = CoroutineManager::Instance();
    if (!coroutines) return;
    // The fallback test runs when the callback fires, not now. The weak pointer does not keep the
    // packer alive; if it is gone, the texture is unloaded without the test. The packer must be
    // owned by a shared_ptr, or the test never happens.
    coroutines->PlayNextFrame([weak = weak_from_this(), path] {
        // A texture that images show by themselves in the meantime stays loaded.
        if (auto self = weak.lock(); self && self->fallbacks_.count(path) != 0) return;
        Unload(path);
    });
}

}  // namespace BX::SpritePacker
