#pragma once
// An image popup of the game's tutorial: a picture, an OK button and a tip text. The
// helper's "ShowPopup" actions fill it and its "WaitForPopupClick" triggers listen to the
// button. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Image.h"
#include "platform/engine/RichText.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Texture.h"
#include "platform/engine/UI.h"

namespace varnelo::FTUE {

class FtuePopupComponent final : public engine::Component {
public:
    engine::Handle<engine::RawImage> m_Image;
    engine::Handle<engine::Button> m_OkBtn;
    engine::Handle<engine::RichText> m_TipText;

    // Shows the texture in the picture (nothing without one).
    void SetTexture(std::shared_ptr<engine::Texture> texture);
    // The OK button's only listener becomes onClick.
    void SetClick(std::function<void()> onClick);
    void SetTipText(std::string tip);
};

}  // namespace varnelo::FTUE
