/*
 * A button that scales while pressed, can fire a long press, drops unwanted clicks, plays a click
 * sound and can lay out a separate touch area. Pointer down sets clicking and pointer up clears
 * it; in between, leaving the button releases it and coming back presses it again. oScale is the
 * resting scale that the press animations start from and return to, so a new resting scale should
 * be set through SetBtnScale.
 */
#include "presentation/ui/BXButton.h"

#include <algorithm>

#include "foundation/framedriver/YieldHelper.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerPreferences.h"
#include "presentation/audio/AudioManager.h"
#include "presentation/ui/Empty4Raycast.h"

namespace BX::UI {
namespace {

constexpr float kPressTime = 0.1f;
constexpr const char* kAreaSuffix = "@RaycastArea";

engine::Vector3 Lerp(engine::Vector3 a, engine::Vector3 b, float t) { return a + (b - a) * t; }

}  // namespace

void BXButton::SetBtnScale(engine::Vector3 scale) {
    oScale = scale;
    transform().SetLocalScale(scale);
}

void BXButton::OnEnable() {
    oScale = transform().localScale();
    RefreshRaycastArea();
}

void BXButton::OnDisable() {
    ui::Button::OnDisable();
    // A press may be cut short here; without this, the next OnEnable would take the half-pressed
    // scale as the resting one.
    transform().SetLocalScale(oScale);
}

void BXButton::ScaleTo(engine::Vector3 target) {
    // One animation at a time, or two would write the scale in turn.
    if (scale_) StopCoroutine(scale_);
    scale_ = isActiveAndEnabled() ? StartCoroutine(DoScale(target, kPressTime)) : 0;
}

engine::Routine BXButton::DoScale(engine::Vector3 target, float time) {
    if (time < step) {
        transform().SetLocalScale(target);
        co_return;
    }
    const engine::Vector3 from = transform().localScale();
    // The shared wait rounds 1/30 s down to 0.03 s; the animation still counts 1/30 s.
    const auto wait = Yield::YieldHelper::GetWaitForSeconds(step);
    float elapsed = 0;
    while (elapsed < time) {
        co_yield wait;
        elapsed += step;
        // With 0.1 s and steps of 1/30 s the scale moves in thirds. The cap matters when time is
        // no multiple of the step: 0.05 s would reach 1.33 at the second step.
        transform().SetLocalScale(Lerp(from, target, std::min(elapsed / time, 1.0f)));
    }
    transform().SetLocalScale(target);
}

void BXButton::ArmLongPress() {
    // Clears a pending timer first, so pressing again by re-entering the button counts the
    // threshold from zero.
    CancelLongPress();
    if (!IsInteractable()) return;
    switch (longPressStatus) {
    case LongPressStatus::ONCE:
        longPress_ = engine::Invoke(*this, [this] { LongPressAction(); }, timeThreshold);
        break;
    case LongPressStatus::MULTIPLY:
        longPress_ = engine::InvokeRepeating(*this, [this] { LongPressAction(); }, timeThreshold, timeThreshold);
        break;
    case LongPressStatus::DISABLE:
        break;
    }
}

void BXButton::CancelLongPress() {
    engine::CancelInvoke(*this, longPress_);
    longPress_ = 0;
}

void BXButton::LongPressAction() {
    // Makes OnPointerClick ignore the click that may follow the release; the next pointer down
    // clears it.
    skipClick = true;
    m_OnLongPress.Invoke();
}

void BXButton::Pressed() {
    ArmLongPress();
    if (NormalScaleHasZero() || !IsInteractable()) return;
    ScaleTo(oScale * pressScale);
    m_OnPointerDown.Invoke();
}

void BXButton::Released() {
    CancelLongPress();
    // Unlike Pressed, this does not ask for IsInteractable, so a button made non-interactable
    // while held still returns to its resting scale.
    if (NormalScaleHasZero()) return;
    ScaleTo(oScale);
    m_OnPointerUp.Invoke();
}

void BXButton::OnPointerDown(ui::PointerEventData& e) {
    ui::Button::OnPointerDown(e);
    skipClick = false;
    clicking = true;
    Pressed();
}

void BXButton::OnPointerUp(ui::PointerEventData& e) {
    ui::Button::OnPointerUp(e);
    clicking = false;
    Released();
}

void BXButton::OnPointerExit(ui::PointerEventData& e) {
    ui::Button::OnPointerExit(e);
    if (clicking) Released();
}

void BXButton::OnPointerEnter(ui::PointerEventData& e) {
    ui::Button::OnPointerEnter(e);
    if (clicking) Pressed();
}

void BXButton::OnPointerClick(ui::PointerEventData& e) {
    if (skipClick) return;
    if (clickCooldown > 0) {
        const float now = engine::Time::time();
        // A dropped click does not move lastClickTime: with a cooldown of 0.5, after a click at
        // 10.0 one at 10.3 is dropped and one at 10.5 counts.
        if (now - lastClickTime < clickCooldown) return;
        lastClickTime = now;
    }
    ui::Button::OnPointerClick(e);
    if (!buttonEffect.empty() && buttonEffectDuration > 0) PlayClickSound();
}

void BXButton::PlayClickSound() {
    AudioManager* audio = AudioManager::Instance();
    if (!audio) return;
    const std::string key = audio->EffectName().value_or(std::string());
    if (engine::PlayerPreferences::GetInt(key, 1) == 2) return;  // the player turned click sounds off
    audio->PlayEffect(buttonEffect, buttonEffectDuration, false, "Sound/Effect/", false);
}

void BXButton::RefreshRaycastArea() {
    if (sceneObject()->destroying() || raycastAreaDelta == engine::Vector4{}) return;
    engine::RectTransform* area = raycastAreaRectTransform.Get();
    if (!area) {
        // Looks for an area already among the children, from the last one back, before making a
        // new one.
        const auto& children = transform().children();
        for (auto it = children.rbegin(); it != children.rend() && !area; ++it)
            if ((*it)->sceneObject()->name().find(kAreaSuffix) != std::string::npos)
                area = (*it)->sceneObject()->GetComponent<engine::RectTransform>();
    }
    if (!area) {
        engine::SceneObject* made = engine::SceneObject::Create(sceneObject()->name() + kAreaSuffix);
        made->SetLayer(sceneObject()->layer());
        made->transform().SetParent(&transform(), false);
        area = made->AddComponent<engine::RectTransform>();
        area->SetAnchorMin({0, 0});
        area->SetAnchorMax({1, 1});
        area->SetPivot({0.5f, 0.5f});
        made->AddComponent<Empty4RaycastOnly>();
    }
    raycastAreaRectTransform = area;
    const engine::Vector4 d = raycastAreaDelta;
    // The anchors span the button, so the size delta is the extra size, and the offset shifts the
    // centre to share it out. x, y, z and w extend the right, top, left and bottom edges: x = 10
    // and z = 30 widen it by 40 and move the centre by -10, which puts the right edge 10 out and
    // the left edge 30 out.
    area->SetAnchoredPosition({(d.x - d.z) / 2, (d.y - d.w) / 2});
    area->SetSizeDelta({d.x + d.z, d.y + d.w});
}

}  // namespace BX::UI
