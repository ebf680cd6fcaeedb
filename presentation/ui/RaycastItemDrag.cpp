/*
 * Relays pointer callbacks to stored events; the active-and-enabled test runs at each callback, so
 * disabling the component mid-drag also suppresses the end-drag event.
 */
#include "presentation/ui/RaycastItemDrag.h"

#include "foundation/extensions/BXSceneObjectExtension.h"

namespace BX::UI {

// Repeated calls for one object return the same component, so listeners added through an earlier
// call are still attached.
RaycastItemDrag* RaycastItemDrag::Get(engine::SceneObject* object) {
    return BXSceneObjectExtension::GetOrAddComponent<RaycastItemDrag>(object);
}

void RaycastItemDrag::OnPointerUp(ui::PointerEventData&) {
    if (isActiveAndEnabled()) m_OnPointerUp.Invoke();
}

void RaycastItemDrag::OnPointerDown(ui::PointerEventData&) {
    if (isActiveAndEnabled()) m_OnPointerDown.Invoke();
}

void RaycastItemDrag::OnBeginDrag(ui::PointerEventData& e) {
    if (isActiveAndEnabled()) m_OnBeginDrag.Invoke(e);
}

void RaycastItemDrag::OnDrag(ui::PointerEventData& e) {
    if (isActiveAndEnabled()) m_OnDrag.Invoke(e);
}

void RaycastItemDrag::OnEndDrag(ui::PointerEventData& e) {
    if (isActiveAndEnabled()) m_OnEndDrag.Invoke(e);
}

}  // namespace BX::UI
