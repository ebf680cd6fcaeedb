#pragma once
// A canvas: the root of a piece of UI, which decides where its rectangles sit on the
// screen and in which order it is drawn and hit against other canvases.
//
// Render modes: a screen-space overlay canvas covers the screen in pixel space (its
// rectangle is the screen divided by scaleFactor, centred at (width/2, height/2, 0),
// scaled by scaleFactor); a screen-space camera canvas covers its camera's view
// `planeDistance` in front of it (without a camera it behaves as an overlay); a world
// canvas is placed like any object. A root canvas (no enabled canvas above it) of the
// two screen modes drives its own rectangle and transform when it is enabled, every
// frame after the late updates of other components, and in ForceUpdateCanvases; a new
// size keeps its children's anchored positions, so what is anchored to an edge follows
// it. The same pass rebuilds every layout under the canvas (Layout.h).
//
// Sorting: a nested canvas draws inside its parent canvas unless it overrides sorting;
// renderOrder and sortingLayer give what counts for the canvas. Main thread only.
#include <string>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/SceneObject.h"

namespace ui {

enum class RenderMode : int { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public engine::Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    float planeDistance = 100;
    float scaleFactor = 1;
    bool overrideSorting = false;
    int sortingOrder = 0;
    std::string sortingLayerName = "Default";

    engine::Camera* worldCamera() const { return worldCamera_.Get(); }
    void SetWorldCamera(engine::Camera* camera) { worldCamera_ = camera; }

    // No enabled canvas on an ancestor.
    bool isRootCanvas() const;
    // The topmost enabled canvas at or above this one.
    Canvas* rootCanvas();
    // The canvas whose sorting this one draws with: itself when it is a root or overrides
    // sorting, else that of the canvas above.
    const Canvas& sortingCanvas() const;
    int renderOrder() const { return sortingCanvas().sortingOrder; }
    const std::string& sortingLayer() const { return sortingCanvas().sortingLayerName; }
    // The camera its screen points are taken with: none for an overlay (and a camera
    // canvas without a camera), the canvas's camera or else the main camera in the world.
    engine::Camera* eventCamera() const;

    // The nearest enabled canvas on an active object at or above `object`.
    static Canvas* Nearest(const engine::SceneObject& object);
    // Every root canvas now: rectangles driven, layouts rebuilt.
    static void ForceUpdateCanvases();
    // The enabled canvases on active objects, in scene order (roots in creation order,
    // each tree depth first).
    static void ActiveCanvases(std::vector<Canvas*>& out);

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;

private:
    void UpdateCanvas();
    void DriveRootRect();

    engine::Handle<engine::Camera> worldCamera_;
};

}  // namespace ui
