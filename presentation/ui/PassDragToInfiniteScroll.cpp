/*
 * Relays an inner list's drag events to an outer list through two cached handles. Awake fills
 * both, and a parent change refreshes just the outer one. The event handlers fetch the pointer
 * anew from its handle and do nothing when it is null.
 */
#include "presentation/ui/PassDragToInfiniteScroll.h"

#include <cmath>

namespace BX::UI {

void PassDragToInfiniteScroll::FindTarget() {
    targetScroll_ = nullptr;
    // Starts at the parent, so a scroll on this same object is not its own target.
    for (engine::Transform* t = transform().parent(); t; t = t->parent())
        if (InfiniteScroll* found = t->sceneObject()->GetComponent<InfiniteScroll>()) {
            targetScroll_ = found;
            return;
        }
}

void PassDragToInfiniteScroll::Awake() {
    FindTarget();
    sourceScroll_ = sceneObject()->GetComponent<InfiniteScroll>();
}

void PassDragToInfiniteScroll::OnObjectMessage(const engine::ObjectMessage& message) {
    if (message.id == engine::ObjectMessageId::TransformParentChanged) FindTarget();
}

void PassDragToInfiniteScroll::OnInitializePotentialDrag(ui::PointerEventData& e) {
    if (InfiniteScroll* target = targetScroll()) target->OnInitializePotentialDrag(e);
}

void PassDragToInfiniteScroll::OnBeginDrag(ui::PointerEventData& e) {
    if (InfiniteScroll* target = targetScroll()) target->OnBeginDrag(e);
}

void PassDragToInfiniteScroll::OnDrag(ui::PointerEventData& e) {
    InfiniteScroll* target = targetScroll();
    const InfiniteScroll* source = sourceScroll();
    if (!target || !source || source->horizontal == source->vertical) return;
    // Example: a horizontal source with Threshold.y 5 passes delta (20, -6), since 6 >= 5, but
    // drops (20, 4).
    const bool across = source->horizontal ? std::fabs(e.delta.y) >= Threshold.y : std::fabs(e.delta.x) >= Threshold.x;
    if (across) target->OnDrag(e);
}

void PassDragToInfiniteScroll::OnEndDrag(ui::PointerEventData& e) {
    if (InfiniteScroll* target = targetScroll()) target->OnEndDrag(e);
}

}  // namespace BX::UI
