#pragma once
// OrbitBillboard: keeps its object `distToAnchor` units from an anchor (an object, or a
// fixed world point) on the line toward the camera, and turns it toward the camera (or
// toward the camera's mirror point through the anchor, with inverseDirection), with the
// camera's up as up. A negative distance is measured at the first refresh (the object
// is not moved then) and kept. A refresh is skipped when camera, object and anchor are
// where they were at the last one. Main thread only.
#include "presentation/billboards/BillboardBase.h"

namespace BX::Animation {

class OrbitBillboard : public BillboardBase {
public:
    OrbitBillboard() { updateInterval = 0.5f; }

    engine::Handle<engine::Transform> anchorObject;
    engine::Vector3 anchorPosition;
    float distToAnchor = 0;
    engine::Quaternion cameraRot;
    engine::Quaternion myRot;
    engine::Vector3 cameraPos;
    engine::Vector3 transformPos;
    engine::Vector3 anchorPos;

    void UpdatePositionAndRotation(bool force);

protected:
    void Refresh(bool force) override { UpdatePositionAndRotation(force); }
};

}  // namespace BX::Animation
