/*
 * Fills the popup's picture, button and tip, skipping a part whose handle gives null; SetClick
 * removes earlier listeners first, so a reused popup does not complete an old trigger again.
 */
#include "tutorial/game/FtuePopupComponent.h"

namespace varnelo::FTUE {

void FtuePopupComponent::SetTexture(std::shared_ptr<engine::Texture> texture) {
    if (engine::RawImage* image = m_Image.Get()) image->texture = std::move(texture);
}

void FtuePopupComponent::SetClick(std::function<void()> onClick) {
    engine::Button* button = m_OkBtn.Get();
    if (!button) return;
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener(std::move(onClick));
}

void FtuePopupComponent::SetTipText(std::string tip) {
    if (engine::RichText* text = m_TipText.Get()) text->SetText(std::move(tip));
}

}  // namespace varnelo::FTUE
