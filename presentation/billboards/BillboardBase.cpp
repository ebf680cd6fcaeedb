/*
 * Start settles the camera and the wait, and one endless routine then calls the derived class's
 * Refresh. Either OnEnable or the visibility messages start that routine, never both for the same
 * object state.
 */
#include "presentation/billboards/BillboardBase.h"

#include "foundation/framedriver/YieldHelper.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Tags.h"

namespace BX::Animation {

void BillboardBase::Start() {
    if (resolveReferences) {
        // Moved out first, so the callback runs once and may set a new one without destroying
        // itself mid-call.
        auto resolve = std::move(resolveReferences);
        resolveReferences = nullptr;
        resolve(*this);
    }
    if (!cameraToFace) {
        if (engine::SceneObject* tagged = engine::FindWithTag("BillboardCamera")) {
            cameraToFace = &tagged->transform();
        } else if (engine::Camera* main = engine::Camera::main()) {
            cameraToFace = &main->transform();
        }
    }
    wf = updateInterval > 0 ? Yield::YieldHelper::GetWaitForSeconds(updateInterval) : nullptr;
    Refresh(true);
}

void BillboardBase::OnEnable() {
    // With a renderer the engine's visibility callbacks start and stop the routine.
    if (!sceneObject()->GetComponent<engine::Renderer>()) StartRefreshing();
}

void BillboardBase::OnObjectMessage(const engine::ObjectMessage& message) {
    if (message.id == engine::ObjectMessageId::BecameVisible) {
        StartRefreshing();
    } else if (message.id == engine::ObjectMessageId::BecameInvisible) {
        StopAllCoroutines();
    }
}

void BillboardBase::StartRefreshing() {
    // A repeated start would otherwise leave two loops running.
    StopAllCoroutines();
    if (isActiveAndEnabled()) StartCoroutine(RefreshForever());
}

engine::Routine BillboardBase::RefreshForever() {
    for (bool force = true;; force = false) {
        Refresh(force);
        // Read on every turn, so a loop begun before Start picks up the wait once it exists.
        if (wf) co_yield wf;
        else co_yield nullptr;
    }
}

}  // namespace BX::Animation
