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
    // The size in world units a sliced or tiled sprite is drawn at; kept as data (the
    // headless renderer draws every sprite at its pixels per unit).
    Vector2 size;
};

}  // namespace engine
