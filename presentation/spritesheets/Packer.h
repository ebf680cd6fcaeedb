#pragma once
// BX::SpritePacker::Packer: one runtime sprite sheet: a render texture named
// "PackedSheet[tag]" into which every texture bound under the tag is copied once, at a
// free rectangle, and whose images then show that rectangle. Entries stay, with the set
// of images showing them, until space is needed: then entries no image shows are
// dropped and their rectangles reused; as a last resort every entry is packed afresh.
// The source texture is unloaded at the next frame after its copy, so the sheet holds
// the only copy of its pixels.
//
// An image whose texture cannot be placed (no space even after a full repack, or no
// copy shader) shows the loaded texture itself, whole; that texture is unloaded when
// the last such image lets go. Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Material.h"
#include "platform/render/RenderTexture.h"
#include "presentation/spritesheets/PackedSprite.h"
#include "presentation/spritesheets/RectanglePacker.h"
#include "presentation/spritesheets/detail/InsertionOrderMap.h"

namespace BX::SpritePacker {

class Packer : public std::enable_shared_from_this<Packer> {
public:
    // The whole texture, for an image that shows a texture by itself.
    static constexpr engine::Rect defaultUV{0, 0, 1, 1};

    Packer(std::string tag, int width, int height, int padding, engine::render::RenderTextureFormat format);

    void AddTextureAndReference(std::string_view path, UI::BXRuntimeImage* image);
    // Removes the image from the entry of the path (the entry stays) or from the images
    // showing the texture itself.
    void RemoveTextureReference(std::string_view path, UI::BXRuntimeImage* image);
    // Removes every entry without images, appending each one's rectangle to freedRects
    // when given.
    void FreeEmptySprites(std::vector<IntRectangle>* freedRects);
    // Packs every entry afresh, in entry order, on a new rectangle packer.
    void ReloadSprites();
    // Copies a texture into a pixel rectangle of the sheet; false (nothing drawn) without
    // the copy shader.
    bool CopyTex2RT(engine::Texture2D& texture, const IntRectangle& rect);
    // Lets every image go, forgets every entry, destroys the render texture and the packer.
    void Release();
    // The render texture exists but the device no longer holds its contents.
    bool RenderTextureLost() const;

    const std::string& tag() const { return tag_; }
    int padding() const { return padding_; }
    int width() const { return width_; }
    int height() const { return height_; }
    engine::render::RenderTextureFormat format() const { return format_; }
    const std::shared_ptr<engine::render::RenderTexture>& renderTexture() const { return renderTexture_; }
    const RectanglePacker* rectPacker() const { return rectPacker_.get(); }
    PackedSprite* Find(std::string_view path) { return packedSprites_.Find(path); }
    size_t entryCount() const { return packedSprites_.size(); }
    // Paths whose texture some image shows by itself.
    size_t fallbackCount() const { return fallbacks_.size(); }

    // The copy material every sheet shares, made at the first copy; nullptr (logged)
    // while the shader "Hidden/Copy" is missing.
    static engine::Material* CopyMaterial();

private:
    struct Fallback {
        std::shared_ptr<engine::Texture2D> texture;
        std::vector<engine::Handle<UI::BXRuntimeImage>> images;
    };

    void ShowTextureItself(const std::string& path, const std::shared_ptr<engine::Texture2D>& texture,
                           UI::BXRuntimeImage* image);
    void ShowTextureItself(const std::string& path, const std::shared_ptr<engine::Texture2D>& texture,
                           std::vector<engine::Handle<UI::BXRuntimeImage>> images);
    // Images that showed the texture itself now show the entry.
    void AdoptFallback(const std::string& path, PackedSprite& entry);
    void UnloadAtNextFrame(const std::string& path);
    std::optional<IntRectangle> Pack(const engine::Texture2D& texture);
    engine::Rect UVOf(const IntRectangle& rect) const { return rect.Normalize(width_, height_); }

    std::string tag_;
    int padding_, width_, height_;
    engine::render::RenderTextureFormat format_;
    detail::InsertionOrderMap<PackedSprite> packedSprites_;
    std::map<std::string, Fallback, std::less<>> fallbacks_;
    std::shared_ptr<engine::render::RenderTexture> renderTexture_;
    std::unique_ptr<RectanglePacker> rectPacker_;
};

}  // namespace BX::SpritePacker
