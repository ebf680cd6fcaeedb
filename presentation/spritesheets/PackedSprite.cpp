/*
 * Keeps the list of images that show one sheet entry and passes sheet changes on to them. Images
 * destroyed without unbinding leave dead handles, which are pruned before the list is counted,
 * refreshed or handed over.
 */
#include "presentation/spritesheets/PackedSprite.h"

#include <algorithm>
#include <utility>

#include "presentation/spritesheets/BXRuntimeImage.h"

namespace BX::SpritePacker {
namespace {

// Compares slot and generation, so a new image in a reused slot is not taken for the old one; null
// matches nothing.
bool Same(const engine::Handle<UI::BXRuntimeImage>& h, const UI::BXRuntimeImage* image) {
    return image && h.slot() == image->HandleSlot() && h.generation() == image->HandleGeneration();
}

}  // namespace

void PackedSprite::AddReference(UI::BXRuntimeImage* image) {
    if (!image) return;
    for (const auto& h : images_)
        if (Same(h, image)) return;
    images_.emplace_back(image);
}

void PackedSprite::RemoveReference(UI::BXRuntimeImage* image) {
    std::erase_if(images_, [&](const auto& h) { return Same(h, image); });
}

int PackedSprite::GetReferenceCount() {
    DropDestroyed();
    return static_cast<int>(images_.size());
}

void PackedSprite::ClearReferences() {
    for (const auto& h : TakeReferences())
        if (UI::BXRuntimeImage* image = h.Get()) image->DropSheetBinding();
}

void PackedSprite::RefreshReferences(const std::shared_ptr<engine::render::RenderTexture>& renderTexture) {
    // Must come first: the loop dereferences each handle unchecked.
    DropDestroyed();
    for (const auto& h : images_) h->ShowSheet(renderTexture, rect_);
}

std::vector<engine::Handle<UI::BXRuntimeImage>> PackedSprite::TakeReferences() {
    DropDestroyed();
    return std::exchange(images_, {});
}

void PackedSprite::DropDestroyed() {
    std::erase_if(images_, [](const auto& h) { return h == nullptr; });
}

}  // namespace BX::SpritePacker
