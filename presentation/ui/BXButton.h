#pragma once
// BX::UI::BXButton: the game's button (a ui::Button) with a press-scale effect, a click
// sound, a click cooldown, a long-press mode and a touch area larger than the button.
//   enable   oScale = the local scale, then RefreshRaycastArea; disable puts oScale back.
//   down     the base handling; skipClick cleared, clicking set; the pending long press
//            is cancelled and, on an interactable button, armed again; the press scale
//            (oScale x pressScale over 0.1 s) and onPointerDown, when no component of
//            oScale is 0 and the button is interactable.
//   up       the base handling; clicking cleared; the long press cancelled; the scale
//            back to oScale and onPointerUp, when no component of oScale is 0.
//   exit     while clicking: as up, clicking kept. enter while clicking: as down.
//   click    dropped after a long press (skipClick) and within clickCooldown seconds of
//            game time after the last accepted one (lastClickTime starts at 0); else the
//            base click (onClick), then the click sound when buttonEffect is set and
//            buttonEffectDuration > 0: the audio manager's PlayEffect(buttonEffect,
//            buttonEffectDuration, no loop, "Sound/Effect/", no fade-in), unless the
//            player preference under the audio manager's EffectName holds 2 (read with
//            the default 1).
// Long press: ONCE calls it timeThreshold seconds after arming, MULTIPLY then again
// every timeThreshold seconds until cancelled; it sets skipClick and raises onLongPress.
// The scale moves in steps of 1/30 s, each after the shared 1/30 s wait (0.03 s of game
// time), ending exactly at the target. raycastAreaDelta (left, bottom, right, top) grows
// the touch area through an invisible child "<name>@RaycastArea", made once.
// Mended: a button that is not interactable arms no long press. Main thread only.
#include <string>

#include "platform/engine/Invoke.h"
#include "platform/engine/RectTransform.h"
#include "platform/ui/Button.h"

namespace BX::UI {

enum class LongPressStatus : int { DISABLE = 0, ONCE = 1, MULTIPLY = 2 };

class BXButton : public ui::Button {
public:
    using ButtonEvent = engine::ClickEvent;
    // The time step of the press animation.
    static constexpr float step = 1.0f / 30.0f;

    float pressScale = 0.9f;
    std::string buttonEffect;
    float buttonEffectDuration = 1;
    float timeThreshold = 0.2f;
    LongPressStatus longPressStatus = LongPressStatus::DISABLE;
    bool skipClick = false;
    bool clicking = false;
    float clickCooldown = 0;
    float lastClickTime = 0;
    engine::Vector3 oScale{1, 1, 1};
    engine::Vector4 raycastAreaDelta;
    engine::Handle<engine::RectTransform> raycastAreaRectTransform;

    ButtonEvent& onLongPress() { return m_OnLongPress; }
    void SetOnLongPress(ButtonEvent e) { m_OnLongPress = std::move(e); }
    ButtonEvent& onPointerUp() { return m_OnPointerUp; }
    void SetOnPointerUp(ButtonEvent e) { m_OnPointerUp = std::move(e); }
    ButtonEvent& onPointerDown() { return m_OnPointerDown; }
    void SetOnPointerDown(ButtonEvent e) { m_OnPointerDown = std::move(e); }

    // Both the normal scale and the local scale become `scale`.
    void SetBtnScale(engine::Vector3 scale);
    void SetClicking(bool value) { clicking = value; }
    void RefreshRaycastArea();

    void OnEnable() override;
    void OnDisable() override;
    void OnPointerDown(ui::PointerEventData& eventData) override;
    void OnPointerUp(ui::PointerEventData& eventData) override;
    void OnPointerEnter(ui::PointerEventData& eventData) override;
    void OnPointerExit(ui::PointerEventData& eventData) override;
    void OnPointerClick(ui::PointerEventData& eventData) override;

private:
    void Pressed();
    void Released();
    void ArmLongPress();
    void CancelLongPress();
    void LongPressAction();
    void ScaleTo(engine::Vector3 target);
    engine::Routine DoScale(engine::Vector3 target, float time);
    bool NormalScaleHasZero() const { return oScale.x == 0 || oScale.y == 0 || oScale.z == 0; }
    void PlayClickSound();

    ButtonEvent m_OnLongPress, m_OnPointerUp, m_OnPointerDown;
    engine::RoutineId longPress_ = 0;
    engine::RoutineId scale_ = 0;
};

}  // namespace BX::UI
