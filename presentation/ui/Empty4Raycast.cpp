/*
 * Turns pointer events on an invisible touch target into runs of its event lists. Clicks go
 * through their own checks and cooldown, while the other four events share RunIfActive.
 */
#include "presentation/ui/Empty4Raycast.h"

#include "platform/engine/Engine.h"
#include "presentation/audio/AudioManager.h"

namespace BX::UI {

void Empty4RaycastWithClick::OnPointerClick(ui::PointerEventData& eventData) {
    // The sound comes before the checks below, so a refused click still sounds.
    if (!buttonEffect.empty())
        if (AudioManager* audio = AudioManager::Instance()) audio->PlayEffect(buttonEffect, 1, false, "Sound/Effect/", false);
    if (eventData.button != ui::InputButton::Left || !isActiveAndEnabled()) return;
    // With a cooldown of 0.5, a click accepted at 10.0 drops one at 10.3 but not one at 10.6: a
    // dropped click does not restart the wait.
    if (clickCooldown > 0) {
        const float now = engine::Time::time();
        if (now - lastClickTime < clickCooldown) return;
        lastClickTime = now;
    }
    m_OnClick.Invoke();
}

void Empty4RaycastWithClick::RunIfActive(EventList& list) {
    if (isActiveAndEnabled()) list.Invoke();
}

void Empty4RaycastWithClick::OnPointerUp(ui::PointerEventData&) { RunIfActive(m_OnPointerUp); }
void Empty4RaycastWithClick::OnPointerDown(ui::PointerEventData&) { RunIfActive(m_OnPointerDown); }
void Empty4RaycastWithClick::OnPointerEnter(ui::PointerEventData&) { RunIfActive(m_OnPoinerEnter); }
void Empty4RaycastWithClick::OnPointerExit(ui::PointerEventData&) { RunIfActive(m_OnPointerExit); }

}  // namespace BX::UI
