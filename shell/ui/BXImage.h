#pragma once
// The game's UI image: an engine image that may carry a mask texture for split-alpha
// sprites, whose mask lies in the first or the second texture coordinate set.
#include <memory>

#include "platform/engine/Image.h"

namespace BX::UI {

class BXImage : public engine::Image {
public:
    std::shared_ptr<engine::Texture> MaskTexture;
    bool MaskInUV2 = false;
};

}  // namespace BX::UI
