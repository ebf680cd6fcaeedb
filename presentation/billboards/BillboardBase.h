#pragma once
// The life the two billboards share. At its first frame a billboard takes its camera
// (the one set, else the object tagged "BillboardCamera", else the main camera), makes
// its refresh wait once (the shared wait of updateInterval seconds of game time, rounded
// down to 0.01 s; every frame for 0 or less: later changes of updateInterval do not
// count) and refreshes with force. While its object's renderer is visible (from the
// enable on, for an object without a renderer) a routine refreshes it forever: with force
// the first time, then skipping refreshes in which nothing moved. Main thread only.
#include <functional>
#include <memory>

#include "platform/engine/ObjectMessage.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"

namespace BX::Animation {

class BillboardBase : public engine::Component, public engine::ObjectMessageReceiver {
public:
    // The camera to face, as its transform node.
    engine::Handle<engine::Transform> cameraToFace;
    float updateInterval = 0.05f;
    bool inverseDirection = false;
    // The refresh wait, made at the first frame; none refreshes every frame.
    std::shared_ptr<engine::WaitForSeconds> wf;
    // Run once at the first frame, before the camera is chosen: authored data names its
    // objects by scene path and finds them here, once every object of the scene exists.
    std::function<void(BillboardBase&)> resolveReferences;

    void OnObjectMessage(const engine::ObjectMessage& message) override;

protected:
    void Start() override;
    void OnEnable() override;

    // One refresh; without force it may skip when nothing moved.
    virtual void Refresh(bool force) = 0;

private:
    void StartRefreshing();
    engine::Routine RefreshForever();
};

}  // namespace BX::Animation
