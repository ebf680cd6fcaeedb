#pragma once
// A sprite renderer: draws a sprite in the world at its object's transform, tinted by a
// colour, optionally mirrored.
#include <memory>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Renderer.h"

namespace engine {

class SpriteRenderer : public Renderer {
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::white();
    bool flipX = false;
    bool flipY = false;
};

}  // namespace engine
