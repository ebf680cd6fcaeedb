#pragma once
// What cameras draw, gathered once per frame from the scene: every visible sprite
// renderer, UI image and raw image, as a textured rectangle in world space with its
// culling layer and its sort key, and every triangle of the meshes of visible mesh
// renderers and of canvas renderers that carry a mesh. UI elements draw at their
// RectTransform's world rectangle (canvas renderers: their mesh in the object's space),
// in the "Default" sorting layer at order 0. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/Math.h"
#include "platform/engine/Texture.h"

namespace engine::render::detail {

struct SceneDrawable {
    int layer = 0;  // the object's layer, tested against a camera's culling mask
    int sortingLayer = 0, sortingOrder = 0;
    uint32_t sequence = 0;  // scene order (roots in creation order, depth first): ties keep it
    // World position of texture coordinate (u0, v0) and the edges to (u1, v0) and (u0, v1).
    Vector3 origin, edgeU, edgeV;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    Color tint = Color::white();
    std::shared_ptr<Texture> texture;
    // A triangle: these world corners and texture coordinates instead of the quad above.
    bool triangle = false;
    Vector3 corners[3];
    Vector2 uvs[3];
};

// Fills `out` (its storage is kept between frames) from the current engine's scene and,
// when given, `cameras` with its active, enabled cameras in scene order.
void CollectScene(std::vector<SceneDrawable>& out, std::vector<Camera*>* cameras);

}  // namespace engine::render::detail
