#pragma once
// BX::UI::RaycastItemDrag: an invisible touch target (Empty4RaycastOnly) that hands its
// pointer's press and release to onPointerDown / onPointerUp and its drags, with the
// pointer's data, to onBeginDrag / onDrag / onEndDrag, while it is active and enabled.
// Get(object) gives the object's one, adding it when there is none. Main thread only.
#include "platform/engine/UI.h"
#include "platform/ui/EventHandlers.h"
#include "presentation/ui/Empty4Raycast.h"

namespace BX::UI {

class RaycastItemDrag : public Empty4RaycastOnly,
                        public ui::IPointerUpHandler,
                        public ui::IPointerDownHandler,
                        public ui::IBeginDragHandler,
                        public ui::IDragHandler,
                        public ui::IEndDragHandler {
public:
    using PointerEvent = engine::ClickEvent;
    using DragEvent = engine::Event<ui::PointerEventData&>;

    static RaycastItemDrag* Get(engine::SceneObject* object);

    PointerEvent& onPointerUp() { return m_OnPointerUp; }
    void SetOnPointerUp(PointerEvent e) { m_OnPointerUp = std::move(e); }
    PointerEvent& onPointerDown() { return m_OnPointerDown; }
    void SetOnPointerDown(PointerEvent e) { m_OnPointerDown = std::move(e); }
    DragEvent& onBeginDrag() { return m_OnBeginDrag; }
    void SetOnBeginDrag(DragEvent e) { m_OnBeginDrag = std::move(e); }
    DragEvent& onDrag() { return m_OnDrag; }
    void SetOnDrag(DragEvent e) { m_OnDrag = std::move(e); }
    DragEvent& onEndDrag() { return m_OnEndDrag; }
    void SetOnEndDrag(DragEvent e) { m_OnEndDrag = std::move(e); }

    void OnPointerUp(ui::PointerEventData& eventData) override;
    void OnPointerDown(ui::PointerEventData& eventData) override;
    void OnBeginDrag(ui::PointerEventData& eventData) override;
    void OnDrag(ui::PointerEventData& eventData) override;
    void OnEndDrag(ui::PointerEventData& eventData) override;

private:
    PointerEvent m_OnPointerUp, m_OnPointerDown;
    DragEvent m_OnBeginDrag, m_OnDrag, m_OnEndDrag;
};

}  // namespace BX::UI
