#pragma once
// BX::UI::BXSlider: a bar that shows a value between minValue and maxValue; it takes no
// input. The fill shows the normalised value: a filled image's fill amount, or else the
// fill rectangle's anchors along the direction's axis (left-to-right and bottom-to-top
// move its maximum anchor, right-to-left and top-to-bottom its minimum one).
//   value    clamped to min..max; an unchanged value changes nothing;
//   min/max  stored, then the value is set again (the visuals change only when the
//            clamped value did);
//   normalizedValue  0 when min and max are about equal, else (value - min) / (max - min)
//            within 0..1; setting it sets the value between min and max.
// The fill's image, node and parent rectangle are looked up when the slider is enabled
// and when the fill rectangle is set; without a parent rectangle nothing is drawn.
// Mended: each update first puts both anchors back to the full container, so the anchor
// a direction does not move never keeps a value from another direction. Main thread only.
#include <string>

#include "platform/engine/Image.h"
#include "platform/engine/RectTransform.h"

namespace BX::UI {

class BXSlider : public engine::Component {
public:
    enum class Direction : int { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    engine::RectTransform* fillRect() const { return m_FillRect.Get(); }
    void SetFillRect(engine::RectTransform* rect);
    Direction direction() const { return m_Direction; }
    void SetDirection(Direction d);
    float minValue() const { return m_MinValue; }
    void SetMinValue(float v);
    float maxValue() const { return m_MaxValue; }
    void SetMaxValue(float v);
    float value() const { return m_Value; }
    void SetValue(float v) { Set(v); }
    float normalizedValue() const;
    void SetNormalizedValue(float v);

    // Editor data: the fill's path below the slider, looked up when it wakes while unset.
    std::string fillRectPath;

    void Awake() override;
    void OnEnable() override;

private:
    void Set(float input);
    void UpdateCachedReferences();
    void UpdateVisuals();

    engine::Handle<engine::RectTransform> m_FillRect;
    Direction m_Direction = Direction::LeftToRight;
    float m_MinValue = 0;
    float m_MaxValue = 1;
    float m_Value = 0;
    engine::Handle<engine::Image> m_FillImage;
    engine::Handle<engine::Transform> m_FillTransform;
    engine::Handle<engine::RectTransform> m_FillContainerRect;
};

}  // namespace BX::UI
