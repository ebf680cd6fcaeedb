/*
 * Picks a look direction from the camera's forward or position, strips the locked axis from it and
 * turns the object along the rest. Each mode compares only the camera value it uses, so a camera
 * that moves without turning does not trigger a CameraFacing refresh.
 */
#include "presentation/billboards/SimpleBillboard.h"

#include "platform/engine/Orientation.h"

namespace BX::Animation {

void SimpleBillboard::FixLookDirection(engine::Vector3& look) const {
    if (axis == BillboardAxis::Arbitrary) return;
    const engine::Vector3 v = axis == BillboardAxis::LocalX   ? engine::Right(transform())
                              : axis == BillboardAxis::LocalY ? engine::Up(transform())
                                                              : engine::kWorldUp;
    // For a unit v this leaves the part of look perpendicular to v: with v = (0, 1, 0), look (3,
    // 4, 0) becomes (3, 0, 0).
    look = engine::Vector3::Cross(engine::Vector3::Cross(v, look), v);
}

void SimpleBillboard::UpdateRotation(bool force) {
    const engine::Transform* camera = cameraToFace.Get();
    if (!camera) return;
    engine::Transform& self = transform();
    const engine::Vector3 p = self.position();
    const engine::Quaternion r = self.rotation();
    engine::Vector3 look;
    if (type == BillboardType::CameraFacing) {
        const engine::Vector3 f = engine::Forward(*camera);
        if (!force && engine::Approximately(p, transformPos) && engine::Approximately(f, cameraForward) &&
            engine::Approximately(r, myRot))
            return;
        cameraForward = f;
        transformPos = p;
        look = inverseDirection ? -f : f;
    } else {
        const engine::Vector3 c = camera->position();
        if (!force && engine::Approximately(p, transformPos) && engine::Approximately(c, cameraPos) &&
            engine::Approximately(r, myRot))
            return;
        cameraPos = c;
        transformPos = p;
        look = inverseDirection ? p - c : c - p;
    }
    FixLookDirection(look);
    // LookAt takes a point, so the direction is added to the position.
    engine::LookAt(self, p + look, engine::kWorldUp);  // an empty look keeps the rotation
    // Read back after the turn, so the object's own turning does not count as a change next time.
    myRot = self.rotation();
}

}  // namespace BX::Animation
