/*
 * Holds a value within a range and draws it as a fill. Changes to the value or either limit go
 * through Set, which clamps and redraws only if the stored value changes. Drawing uses cached
 * handles, so UpdateCachedReferences has to run before UpdateVisuals whenever the fill rectangle
 * changes.
 */
#include "presentation/ui/BXSlider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "presentation/ui/detail/ChildLookup.h"

namespace BX::UI {
namespace {

// The tolerance grows with the numbers and has a small floor for values near 0: around 1000 it is
// 0.001, so 1000 and 1000.0005 count as equal.
bool Approximately(float a, float b) {
    return std::fabs(b - a) <
           std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), std::numeric_limits<float>::epsilon() * 8);
}

}  // namespace

void BXSlider::SetFillRect(engine::RectTransform* rect) {
    m_FillRect = rect;
    UpdateCachedReferences();
    UpdateVisuals();
}

void BXSlider::SetDirection(Direction d) {
    m_Direction = d;
    UpdateVisuals();
}

void BXSlider::SetMinValue(float v) {
    m_MinValue = v;
    Set(m_Value);
}

void BXSlider::SetMaxValue(float v) {
    m_MaxValue = v;
    Set(m_Value);
}

float BXSlider::normalizedValue() const {
    // Avoids dividing by a range of zero or nearly zero.
    if (Approximately(m_MinValue, m_MaxValue)) return 0;
    return std::clamp((m_Value - m_MinValue) / (m_MaxValue - m_MinValue), 0.0f, 1.0f);
}

// With a range of 10 to 20, 0.25 sets the value to 12.5.
void BXSlider::SetNormalizedValue(float v) { Set(m_MinValue + (m_MaxValue - m_MinValue) * std::clamp(v, 0.0f, 1.0f)); }

void BXSlider::Set(float input) {
    // A reversed range (min above max) holds the value at min, as the clamp reads it.
    const float v = std::max(m_MinValue, std::min(input, m_MaxValue));
    if (v == m_Value) return;
    m_Value = v;
    UpdateVisuals();
}

void BXSlider::Awake() {
    if (!m_FillRect.Get()) m_FillRect = detail::FindBelow<engine::RectTransform>(transform(), fillRectPath);
}

void BXSlider::OnEnable() {
    UpdateCachedReferences();
    Set(m_Value);
    // Set draws nothing when the value is unchanged, so the bar is drawn here in any case, using
    // the fresh references.
    UpdateVisuals();
}

void BXSlider::UpdateCachedReferences() {
    engine::RectTransform* fill = m_FillRect.Get();
    if (!fill) {
        m_FillImage = nullptr;
        m_FillTransform = nullptr;
        m_FillContainerRect = nullptr;
        return;
    }
    m_FillTransform = &fill->transform();
    m_FillImage = fill->sceneObject()->GetComponent<engine::Image>();
    engine::Transform* parent = fill->transform().parent();
    m_FillContainerRect = parent ? parent->sceneObject()->GetComponent<engine::RectTransform>() : nullptr;
}

void BXSlider::UpdateVisuals() {
    engine::RectTransform* fill = m_FillRect.Get();
    if (!m_FillContainerRect.Get() || !fill) return;
    const float t = normalizedValue();
    if (engine::Image* image = m_FillImage.Get(); image && image->type == engine::Image::Type::Filled) {
        image->SetFillAmount(t);
        return;
    }
    engine::Vector2 anchorMin{0, 0}, anchorMax{1, 1};
    const bool vertical = m_Direction == Direction::BottomToTop || m_Direction == Direction::TopToBottom;
    // A reference to the one anchor coordinate that moves; the other three keep the full
    // container. At t = 0.25, left-to-right sets anchorMax.x to 0.25 and fills the left quarter,
    // while right-to-left sets anchorMin.x to 0.75 and fills the right one.
    float& moved = m_Direction == Direction::RightToLeft || m_Direction == Direction::TopToBottom
                       ? (vertical ? anchorMin.y : anchorMin.x)
                       : (vertical ? anchorMax.y : anchorMax.x);
    moved = m_Direction == Direction::RightToLeft || m_Direction == Direction::TopToBottom ? 1 - t : t;
    fill->SetAnchorMin(anchorMin);
    fill->SetAnchorMax(anchorMax);
}

}  // namespace BX::UI

