#pragma once
// What cameras draw, gathered once per frame from the scene: every visible sprite
// renderer, tile of a tile layer, UI image and raw image, as a textured rectangle in
// world space with its culling layer, its sort key and the canvas it belongs to, and
// every triangle of the meshes of visible mesh renderers and of canvas renderers that
// carry a mesh. UI elements draw at their RectTransform's world rectangle (canvas
// renderers: their mesh in the object's space), with their canvas's sorting
// (CanvasSource.h), or in the "Default" sorting layer at order 0 below no canvas. Main
// thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/Math.h"
#include "platform/engine/Texture.h"
#include "platform/render/CanvasSource.h"

namespace engine::render::detail {

// A canvas that sorts on its own, its sorting layer as the layer's value.
struct SceneCanvas {
    CanvasPlacement placement = CanvasPlacement::Overlay;
    Camera* camera = nullptr;
    int sortingLayer = 0, sortingOrder = 0, creationOrder = 0;
};

struct SceneDrawable {
    int layer = 0;  // the object's layer, tested against a camera's culling mask
    int sortingLayer = 0, sortingOrder = 0;
    uint32_t sequence = 0;  // scene order (roots in creation order, depth first): ties keep it
    int canvas = -1;        // index into the pass's canvases; -1: below none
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

// Fills `out` (its storage is kept between frames) from the current engine's scene,
// `canvases` with the canvases they refer to and, when given, `cameras` with its active,
// enabled cameras in scene order.
void CollectScene(std::vector<SceneDrawable>& out, std::vector<SceneCanvas>& canvases, std::vector<Camera*>* cameras);

}  // namespace engine::render::detail
