#pragma once
// BX::SpritePacker::SpritePackerManager: the runtime sprite sheets, one per tag (a free
// text; the empty text is a tag too), made on first use with the size the scripts
// registered for the tag, or 2048 x 2048 in 32-bit ARGB; padding is always 4. On focus
// regain every sheet whose contents the device lost drops its entries without images
// and packs the rest afresh. A component singleton on the shared host object; visible
// to scripts. Main thread only.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/singleton/SingletonManager.h"
#include "platform/render/RenderTexture.h"
#include "presentation/spritesheets/Packer.h"

namespace BX::UI {
class BXRuntimeImage;
}

namespace BX::SpritePacker {

struct PackSheetFormat {
    int width = 2048;
    int height = 2048;
    engine::render::RenderTextureFormat format = engine::render::RenderTextureFormat::ARGB32;
};

class SpritePackerManager final : public SingletonManager<SpritePackerManager> {
public:
    static constexpr int kPadding = 4;

    // Nothing for an empty path or no image.
    void AddTextureAndReference(std::string_view path, std::string_view tag, UI::BXRuntimeImage* image);
    void RemoveTextureReference(std::string_view path, std::string_view tag, UI::BXRuntimeImage* image);
    // For sheets made afterwards; an existing sheet keeps its size. Sides outside
    // 1..RenderTexture::kMaxSize are refused (logged) and change nothing.
    void SetSheetSize(std::string_view tag, int width, int height, int format);
    // Releases every sheet and forgets them (the registered sizes stay).
    void ReleaseAll();

    // The tag's sheet, or nullptr.
    Packer* sheet(std::string_view tag) const;

    void OnApplicationFocus(bool focused) override;

private:
    std::map<std::string, std::shared_ptr<Packer>, std::less<>> spritePackers;
    std::map<std::string, PackSheetFormat, std::less<>> sheetFormats;
};

}  // namespace BX::SpritePacker
