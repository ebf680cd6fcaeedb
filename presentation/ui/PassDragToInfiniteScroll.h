#pragma once
// BX::UI::PassDragToInfiniteScroll: on a list nested inside another list, hands drags
// across the inner list's axis to the outer one. `targetScroll` is the nearest
// InfiniteScroll above its object (looked up when it is created and whenever its object
// changes parent), `sourceScroll` the one on its own object. The potential-drag,
// begin-drag and end-drag events always reach the target; a drag step only when the
// source scrolls along one axis and the step across it is at least `Threshold` on that
// axis (a horizontal-only source passes |delta.y| >= Threshold.y, a vertical-only one
// |delta.x| >= Threshold.x). Main thread only.
#include "platform/engine/ObjectMessage.h"
#include "platform/ui/EventHandlers.h"
#include "presentation/ui/InfiniteScroll.h"

namespace BX::UI {

class PassDragToInfiniteScroll : public engine::Component,
                                 public engine::ObjectMessageReceiver,
                                 public ui::IInitializePotentialDragHandler,
                                 public ui::IBeginDragHandler,
                                 public ui::IDragHandler,
                                 public ui::IEndDragHandler {
public:
    engine::Vector2 Threshold;

    InfiniteScroll* targetScroll() const { return targetScroll_.Get(); }
    InfiniteScroll* sourceScroll() const { return sourceScroll_.Get(); }

    void Awake() override;
    void OnObjectMessage(const engine::ObjectMessage& message) override;

    void OnInitializePotentialDrag(ui::PointerEventData& eventData) override;
    void OnBeginDrag(ui::PointerEventData& eventData) override;
    void OnDrag(ui::PointerEventData& eventData) override;
    void OnEndDrag(ui::PointerEventData& eventData) override;

private:
    void FindTarget();

    engine::Handle<InfiniteScroll> targetScroll_;
    engine::Handle<InfiniteScroll> sourceScroll_;
};

}  // namespace BX::UI
