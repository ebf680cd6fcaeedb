/*
 * Each refresh compares the current poses with the stored ones, then places the object, turns it
 * and stores the result. Placing comes first because the turn depends on the new position.
 */
#include "presentation/billboards/OrbitBillboard.h"

#include "platform/engine/Orientation.h"

namespace BX::Animation {

void OrbitBillboard::UpdatePositionAndRotation(bool force) {
    const engine::Transform* camera = cameraToFace.Get();
    if (!camera) return;
    engine::Transform& self = transform();
    const engine::Quaternion rc = camera->rotation();
    const engine::Vector3 c = camera->position();
    const engine::Vector3 p = self.position();
    const engine::Transform* anchor = anchorObject.Get();
    const engine::Vector3 a = anchor ? anchor->position() : anchorPosition;
    const engine::Quaternion r = self.rotation();
    if (!force && engine::Approximately(rc, cameraRot) && engine::Approximately(c, cameraPos) &&
        engine::Approximately(p, transformPos) && engine::Approximately(a, anchorPos) && engine::Approximately(r, myRot))
        return;
    cameraRot = rc;
    cameraPos = c;
    transformPos = p;
    anchorPos = a;
    if (distToAnchor < 0) {
        distToAnchor = engine::Distance(p, a);
    } else {
        // With the anchor at 0, the camera at z = 10 and distance 2, the object lands at z = 2. A
        // camera exactly on the anchor gives no direction, so the anchor itself is used.
        const engine::Vector3 placed = c == a ? a : a + engine::Normalize(c - a) * distToAnchor;
        self.SetPosition(placed);
        // Stored as placed, or the next refresh would take this move for an outside one.
        transformPos = placed;
    }
    const engine::Vector3 target = inverseDirection ? a * 2 - c : c;
    engine::LookAt(self, target, rc * engine::kWorldUp);  // a target at the object keeps the rotation
    myRot = self.rotation();
}

}  // namespace BX::Animation
