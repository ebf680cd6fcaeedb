#pragma once
// Invisible UI touch targets.
// - BX::UI::Empty4RaycastOnly: a UI graphic whose mesh is always empty; it draws nothing
//   and takes ray casts over its rectangle.
// - BX::UI::Empty4RaycastWithClick: one that hands the pointer's click, up, down, enter
//   and exit to five event lists. A click first plays `buttonEffect` (when set) through
//   the audio manager (music-duck rate 1, no loop, "Sound/Effect/", no fade-in), for every
//   click that reaches it; then it stops for another button than the primary one or
//   while the component is not active and enabled; with a cooldown above 0 a click within
//   `clickCooldown` seconds of game time after the last accepted one (which starts at 0)
//   is dropped; then onClick runs. The other four run their list while active and
//   enabled, with no sound and no cooldown.
// Main thread only.
#include <string>

#include "platform/engine/UI.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/Graphic.h"

namespace BX::UI {

class Empty4RaycastOnly : public ui::Graphic {
protected:
    void OnPopulateMesh(ui::VertexHelper& vh) override { vh.Clear(); }
};

class Empty4RaycastWithClick : public Empty4RaycastOnly,
                               public ui::IPointerClickHandler,
                               public ui::IPointerUpHandler,
                               public ui::IPointerDownHandler,
                               public ui::IPointerEnterHandler,
                               public ui::IPointerExitHandler {
public:
    using EventList = engine::ClickEvent;

    std::string buttonEffect;
    float clickCooldown = 0;
    float lastClickTime = 0;

    // Each reads and replaces its own list.
    EventList& onClick() { return m_OnClick; }
    void SetOnClick(EventList list) { m_OnClick = std::move(list); }
    EventList& onPointerUp() { return m_OnPointerUp; }
    void SetOnPointerUp(EventList list) { m_OnPointerUp = std::move(list); }
    EventList& onPointerDown() { return m_OnPointerDown; }
    void SetOnPointerDown(EventList list) { m_OnPointerDown = std::move(list); }
    EventList& onPointEnter() { return m_OnPoinerEnter; }
    void SetOnPointEnter(EventList list) { m_OnPoinerEnter = std::move(list); }
    EventList& onPointExit() { return m_OnPointerExit; }
    void SetOnPointExit(EventList list) { m_OnPointerExit = std::move(list); }

    void OnPointerClick(ui::PointerEventData& eventData) override;
    void OnPointerUp(ui::PointerEventData& eventData) override;
    void OnPointerDown(ui::PointerEventData& eventData) override;
    void OnPointerEnter(ui::PointerEventData& eventData) override;
    void OnPointerExit(ui::PointerEventData& eventData) override;

private:
    void RunIfActive(EventList& list);

    EventList m_OnClick, m_OnPointerUp, m_OnPointerDown, m_OnPoinerEnter, m_OnPointerExit;
};

}  // namespace BX::UI
