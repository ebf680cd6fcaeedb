#pragma once
// SimpleBillboard: turns its object toward a camera: parallel to the camera's view
// (CameraFacing: its forward axis along the camera's) or toward the camera's position
// (CameraPosition), the other way round with inverseDirection, and optionally only about
// its own x axis (LocalX) or its own y axis (LocalY). A refresh is skipped when the
// object's position and rotation and the camera's forward (or position) are what they
// were at the last refresh. A look direction that the axis lock leaves empty (the camera
// straight along the locked axis) keeps the current rotation. Scripts set cameraToFace,
// inverseDirection, updateInterval, type and axis. Main thread only.
#include <cstdint>

#include "presentation/billboards/BillboardBase.h"

namespace BX::Animation {

enum class BillboardType : int32_t { CameraFacing = 0, CameraPosition = 1 };
enum class BillboardAxis : int32_t { Arbitrary = 0, LocalX = 1, LocalY = 2 };

class SimpleBillboard : public BillboardBase {
public:
    BillboardType type = BillboardType::CameraFacing;
    BillboardAxis axis = BillboardAxis::Arbitrary;
    engine::Quaternion myRot;
    engine::Vector3 transformPos;
    engine::Vector3 cameraPos;
    engine::Vector3 cameraForward;

    void UpdateRotation(bool force);
    // Removes from `look` its part along the locked axis (nothing for Arbitrary).
    void FixLookDirection(engine::Vector3& look) const;

protected:
    void Refresh(bool force) override { UpdateRotation(force); }
};

}  // namespace BX::Animation
