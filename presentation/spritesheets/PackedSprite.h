#pragma once
// BX::SpritePacker::PackedSprite: one texture in a sheet: its rectangle in pixels, the
// same rectangle in texture coordinates, and the images that show it (by handle, no
// duplicates, no order; an image destroyed without unbinding is skipped and dropped).
#include <memory>
#include <vector>

#include "platform/engine/Handle.h"
#include "platform/render/RenderTexture.h"
#include "presentation/spritesheets/IntRectangle.h"

namespace BX::UI {
class BXRuntimeImage;
}

namespace BX::SpritePacker {

class PackedSprite {
public:
    PackedSprite(IntRectangle intRect, engine::Rect rect) : intRect_(intRect), rect_(rect) {}

    void AddReference(UI::BXRuntimeImage* image);
    void RemoveReference(UI::BXRuntimeImage* image);
    int GetReferenceCount();
    const IntRectangle& GetIntRect() const { return intRect_; }
    engine::Rect GetUVRect() const { return rect_; }
    void Reset(IntRectangle intRect, engine::Rect rect) {
        intRect_ = intRect;
        rect_ = rect;
    }
    // Empties every image (no texture, no path, no tag: the sheet has let it go), then
    // the set.
    void ClearReferences();
    // Gives every image the sheet and this entry's texture coordinates.
    void RefreshReferences(const std::shared_ptr<engine::render::RenderTexture>& renderTexture);
    // Hands the images over (the set is left empty), for a caller that shows them
    // something else.
    std::vector<engine::Handle<UI::BXRuntimeImage>> TakeReferences();

private:
    void DropDestroyed();

    IntRectangle intRect_;
    engine::Rect rect_;
    std::vector<engine::Handle<UI::BXRuntimeImage>> images_;
};

}  // namespace BX::SpritePacker
