#pragma once
// Ray casters: components that find what lies under a screen point, each for its own
// kind of content. The event system asks every enabled one and sorts their hits
// (EventSystem::RaycastAll).
// - GraphicRaycaster, on a canvas's object: the graphics of that canvas (not those of a
//   nested canvas, which needs its own) that are ray-cast targets, whose rectangle holds
//   the point (minimum edges in, maximum edges out), whose canvas groups block ray casts
//   and that face the camera; nearest drawn on top first.
// - Physics2DRaycaster, on a camera's object: the 2-D polygon colliders of the layers
//   its camera and its event mask both take, on active objects, holding the point where
//   the camera's ray meets their plane; nearest first.
// Main thread only.
#include <climits>
#include <cstdint>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/EventData.h"

namespace ui {

class Canvas;

class BaseRaycaster : public engine::Component {
public:
    virtual void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) = 0;
    virtual engine::Camera* eventCamera() const = 0;
    // Among ray casters of different cameras (or none), higher goes first.
    virtual int sortOrderPriority() const { return INT_MIN; }
    virtual int renderOrderPriority() const { return INT_MIN; }
    // The ray caster whose hits share one depth order with this one's (a nested
    // canvas's: the root canvas's).
    virtual const BaseRaycaster* rootRaycaster() const { return this; }

    void OnEnable() override;
    void OnDisable() override;

    // The enabled ray casters, in the order they were enabled.
    static void Active(std::vector<BaseRaycaster*>& out);
};

class GraphicRaycaster : public BaseRaycaster {
public:
    bool ignoreReversedGraphics = true;

    void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) override;
    engine::Camera* eventCamera() const override;
    int sortOrderPriority() const override;
    int renderOrderPriority() const override;
    const BaseRaycaster* rootRaycaster() const override;

    Canvas* canvas() const;

private:
    struct Candidate {
        engine::SceneObject* object;
        int depth;
    };
    std::vector<Candidate> candidates_;
};

class Physics2DRaycaster : public BaseRaycaster {
public:
    uint32_t eventMask = 0xffffffffu;

    void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) override;
    engine::Camera* eventCamera() const override;

private:
    std::vector<RaycastResult> hits_;
};

// The value of a sorting layer for ordering hits: its place among the project's sorting
// layers (engine::render::SortingLayers; an unknown name counts as "Default").
int SortingLayerValue(const std::string& name);

}  // namespace ui
