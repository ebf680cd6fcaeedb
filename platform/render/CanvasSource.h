#pragma once
// The UI layer's canvases as the cameras see them, without the renderer depending on that
// layer: it installs one function that lists the canvases that sort on their own (root
// canvases and nested ones that override sorting) and the disabled ones, in scene order,
// at every frame pass.
// A UI image or raw image below such a canvas (and below no nearer one) belongs to it:
// - Camera: drawn by `camera` among its sprites, by the canvas's sorting layer and order;
// - World: drawn by every camera whose culling mask holds the image's layer, likewise;
// - Overlay: drawn into the screen after every camera, canvases by lowest order first,
//   then by creation order; canvas space is screen pixels.
// - Hidden (a disabled canvas): drawn by nobody.
// Inside one canvas images draw depth first in hierarchy order (later siblings on top).
// An image below no listed canvas draws as before there were canvases: by every camera
// of its layer, in "Default" at order 0. Main thread only.
#include <string_view>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/SceneObject.h"

namespace engine::render {

// Hidden: a disabled canvas, whose images nobody draws.
enum class CanvasPlacement { Overlay, Camera, World, Hidden };

// One canvas, valid while the frame pass that asked for it runs.
struct CanvasEntry {
    const SceneObject* object = nullptr;  // the canvas's object
    CanvasPlacement placement = CanvasPlacement::Overlay;
    Camera* camera = nullptr;  // the camera of a Camera placement
    std::string_view sortingLayer = "Default";
    int sortingOrder = 0;
    int creationOrder = 0;  // ties between overlay canvases of one order: lower first
};

class CanvasSource {
public:
    using ListFunction = void (*)(std::vector<CanvasEntry>& out);
    // The UI layer's list (nullptr: no canvases). Installing the same one again is free.
    static void Install(ListFunction list);
    // Fills `out` (cleared first) from the installed list.
    static void List(std::vector<CanvasEntry>& out);
};

}  // namespace engine::render
