/*
 * Scrolls a content rectangle inside a view by dragging, wheel, inertia and an elastic pull, and
 * expresses its place as a fraction per axis. Input handlers and LateUpdate work out a new
 * anchored position, correct it with CalculateOffset and write it through
 * SetContentAnchoredPosition. The corrections rest on viewBounds_ and contentBounds_, both in the
 * view's local space, so these must be measured again after a move or layout change and before an
 * offset is computed. LateUpdate also turns drag movement into velocity, glides or springs once
 * the drag ends, and reports changes.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransformUtility.h"

namespace ui {
namespace {

using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

float& At(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float At(const Vector3& v, int axis) { return axis == 0 ? v.x : v.y; }

// Grows the content's bounds to the view's size, about the content's pivot.
void AdjustBounds(const Bounds& view, Vector2 pivot, Vector3& size, Vector3& center) {
    // Content smaller than the view is treated as view-sized, with the pivot deciding which side
    // gains the room. Content 0 to 60 in a view 100 wide with pivot 0 has its centre moved from 30
    // to 50, so it spans 0 to 100 and its left edge stays.
    const Vector3 excess = view.size() - size;
    if (excess.x > 0) {
        center.x -= excess.x * (pivot.x - 0.5f);
        size.x = view.size().x;
    }
    if (excess.y > 0) {
        center.y -= excess.y * (pivot.y - 0.5f);
        size.y = view.size().y;
    }
}

bool Approximately(float a, float b) {
    // The tolerance grows with the values, with a small floor so that two numbers near zero can
    // still match.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), std::numeric_limits<float>::epsilon() * 8);
}

}  // namespace

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime) {
    // Keeps the division below away from zero when the smoothing time is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2 / smoothTime;
    const float x = omega * deltaTime;
    const float exp = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float originalTo = target;
    const float maxChange = maxSpeed * smoothTime;
    // Limits the distance handled in one step, which caps the speed; an infinite maxSpeed, as
    // LateUpdate passes, leaves it unlimited.
    const float change = std::clamp(current - target, -maxChange, maxChange);
    target = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // A step that would pass the target ends exactly on it with zero velocity, so the motion does
    // not swing back and forth.
    if ((originalTo - current > 0) == (output > originalTo)) {
        output = originalTo;
        velocity = deltaTime > 0 ? (output - originalTo) / deltaTime : 0;
    }
    return output;
}

float ScrollRect::RubberDelta(float overStretching, float viewSize) {
    if (viewSize == 0) return 0;
    // The result keeps the sign of the overstretch and approaches the view's size without reaching
    // it. A pull of 100 in a view of 100 gives (1 - 1 / 1.55) * 100, about 35.5.
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * (overStretching < 0 ? -1.0f : 1.0f);
}

RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport.Get()) return v;
    return sceneObject()->GetComponent<RectTransform>();
}

const engine::Camera* ScrollRect::EventCamera() const {
    const Canvas* c = Canvas::Nearest(*sceneObject());
    return c ? c->eventCamera() : nullptr;
}

Bounds ScrollRect::ContentBoundsInView() const {
    const RectTransform* c = content.Get();
    const RectTransform* v = viewRect();
    // Without content or a view rectangle the bounds are the default box.
    if (!c || !v) return {};
    Bounds b;
    bool first = true;
    for (const Vector3& p : RectTransformUtility::CornersIn(*c, v->transform())) {
        if (first) {
            b = Bounds(p, {});
            first = false;
        } else {
            b.Encapsulate(p);
        }
    }
    return b;
}

void ScrollRect::UpdateBounds() {
    const RectTransform* v = viewRect();
    if (v) {
        const engine::Rect r = RectTransformUtility::LocalRect(*v);
        viewBounds_ = Bounds({r.x + r.width / 2, r.y + r.height / 2, 0}, {r.width, r.height, 0});
    } else {
        viewBounds_ = {};
    }
    contentBounds_ = ContentBoundsInView();
    RectTransform* c = content.Get();
    if (!c) return;
    Vector3 size = contentBounds_.size();
    Vector3 center = contentBounds_.center;
    AdjustBounds(viewBounds_, c->pivot(), size, center);
    // From here on the bounds may differ from the content's real corners, because small content
    // has been widened to the view.
    contentBounds_ = Bounds(center, size);
    if (movementType != MovementType::Clamped) return;
    // Clamped content is held so it never shows a gap at an edge.
    Vector2 delta;
    const Vector3 vmin = viewBounds_.min(), vmax = viewBounds_.max(), cmin = contentBounds_.min(), cmax = contentBounds_.max();
    // Content at 20 to 220 in a view of 0 to 100 gets a delta of -20 and is taken as 0 to 200.
    // Only the stored bounds shift here; the content's own transform is not moved.
    if (vmax.x > cmax.x)
        delta.x = std::min(vmin.x - cmin.x, vmax.x - cmax.x);
    else if (vmin.x < cmin.x)
        delta.x = std::max(vmin.x - cmin.x, vmax.x - cmax.x);
    if (vmin.y < cmin.y)
        delta.y = std::max(vmin.y - cmin.y, vmax.y - cmax.y);
    else if (vmax.y > cmax.y)
        delta.y = std::min(vmin.y - cmin.y, vmax.y - cmax.y);
    if (delta.x * delta.x + delta.y * delta.y > std::numeric_limits<float>::epsilon()) {
        if (!horizontal) delta.x = 0;
        if (!vertical) delta.y = 0;
        center = center + Vector3{delta.x, delta.y, 0};
        AdjustBounds(viewBounds_, c->pivot(), size, center);
        contentBounds_ = Bounds(center, size);
    }
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    Vector3 mn = contentBounds_.min(), mx = contentBounds_.max();
    const Vector3 vmn = viewBounds_.min(), vmx = viewBounds_.max();
    if (horizontal) {
        // The bounds are tested as if the content had already moved by `delta`, so callers can
        // correct a position before writing it.
        mn.x += delta.x;
        mx.x += delta.x;
        const float maxOffset = vmx.x - mx.x, minOffset = vmn.x - mn.x;
        // A negative minimum offset means a gap on the left, a positive maximum offset one on the
        // right. Content at 30 to 230 in a view of 0 to 100 gives -30. Gaps within 0.001 are
        // ignored as rounding.
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (vertical) {
        mn.y += delta.y;
        mx.y += delta.y;
        const float maxOffset = vmx.y - mx.y, minOffset = vmn.y - mn.y;
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* c = content.Get();
    if (!c) return;
    const Vector2 now = c->anchoredPosition();
    // An axis that may not scroll keeps its present coordinate, whatever the caller computed.
    if (!horizontal) position.x = now.x;
    if (!vertical) position.y = now.y;
    if (position != now) {
        c->SetAnchoredPosition(position);
        UpdateBounds();
    }
}

void ScrollRect::RebuildContentLayout() {
    // Brings the content's size up to date before it is measured; callers follow this with a new
    // measurement of the bounds.
    if (RectTransform* c = content.Get()) LayoutRebuilder::ForceRebuildLayoutImmediate(*c);
}

void ScrollRect::UpdatePrevData() {
    const RectTransform* c = content.Get();
    prevPosition_ = c ? c->anchoredPosition() : Vector2{};
    prevViewBounds_ = viewBounds_;
    prevContentBounds_ = contentBounds_;
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
    // Stops a glide still under way before any drag begins.
    if (e.button == InputButton::Left) velocity_ = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != InputButton::Left || !isActiveAndEnabled() || !content.Get() || !viewRect()) return;
    UpdateBounds();
    // The conversion below writes its result only on success, so a ray that misses the view's
    // plane leaves the start at zero and not at the value of an earlier drag.
    pointerStartLocalCursor_ = {};
    RectTransformUtility::ScreenPointToLocalPointInRectangle(*viewRect(), e.position, EventCamera(), pointerStartLocalCursor_);
    contentStartPosition_ = content->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (e.button == InputButton::Left) dragging_ = false;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || e.button != InputButton::Left || !isActiveAndEnabled() || !content.Get() || !viewRect()) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*viewRect(), e.position, EventCamera(), local)) return;
    UpdateBounds();
    // Measured from where the drag began and not from the last event, so rounding does not build
    // up and the content stays under the pointer.
    Vector2 position = contentStartPosition_ + (local - pointerStartLocalCursor_);
    const Vector2 offset = CalculateOffset(position - content->anchoredPosition());
    position = position + offset;
    // Adding the offset has put the content back at the edge; this gives part of the pull back.
    // Pulled 100 too far in a view of 100, it goes to 0 and then to about 35.5.
    if (movementType == MovementType::Elastic) {
        if (offset.x != 0) position.x -= RubberDelta(offset.x, viewBounds_.size().x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, viewBounds_.size().y);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!isActiveAndEnabled() || !content.Get()) return;
    RebuildContentLayout();
    UpdateBounds();
    Vector2 delta = e.scrollDelta;
    delta.y *= -1;
    // With a single scrolling axis, the larger of the two wheel movements drives it, so a sideways
    // wheel also scrolls a vertical list.
    if (vertical && !horizontal) {
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    // Makes the elastic return in LateUpdate three times slower for this frame; LateUpdate then
    // clears the flag.
    if (e.IsScrolling()) scrolling_ = true;
    Vector2 position = content->anchoredPosition() + delta * scrollSensitivity;
    // Only clamped content is corrected at once. Elastic content may pass the edge here, and
    // LateUpdate draws it back.
    if (movementType == MovementType::Clamped) position = position + CalculateOffset(position - content->anchoredPosition());
    SetContentAnchoredPosition(position);
    UpdateBounds();
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.Get();
    if (!c) return;
    RebuildContentLayout();
    UpdateFrameBounds();
    const float dt = engine::Time::unscaledDeltaTime();
    // With no movement added, this is how far the content is out of place now.
    Vector2 offset = CalculateOffset({});
    if (dt > 0) {
        if (!dragging_ && (offset != Vector2{} || velocity_ != Vector2{})) {
            Vector2 position = c->anchoredPosition();
            for (int axis = 0; axis < 2; ++axis) {
                // Each axis is handled alone, so one can spring back while the other still glides.
                if (movementType == MovementType::Elastic && At(offset, axis) != 0) {
                    float speed = At(velocity_, axis);
                    const float smooth = scrolling_ ? elasticity * 3 : elasticity;
                    const float from = At(position, axis);
                    At(position, axis) =
                        SmoothDamp(from, from + At(offset, axis), speed, smooth, std::numeric_limits<float>::infinity(), dt);
                    // Speeds below one unit per second are cut to zero, so the motion comes to an
                    // end and does not creep on.
                    if (std::fabs(speed) < 1) speed = 0;
                    At(velocity_, axis) = speed;
                } else if (inertia) {
                    // Raising the rate to the elapsed time makes the slowdown independent of frame
                    // rate: at rate 0.25, half a second halves the velocity, from 200 to 100.
                    At(velocity_, axis) *= std::pow(decelerationRate, dt);
                    if (std::fabs(At(velocity_, axis)) < 1) At(velocity_, axis) = 0;
                    At(position, axis) += At(velocity_, axis) * dt;
                } else {
                    At(velocity_, axis) = 0;
                }
            }
            if (movementType == MovementType::Clamped) {
                offset = CalculateOffset(position - c->anchoredPosition());
                position = position + offset;
            }
            SetContentAnchoredPosition(position);
        }
        if (dragging_ && inertia) {
            const Vector2 moved = (c->anchoredPosition() - prevPosition_) * (1 / dt);
            // Blends the measured speed in gradually, so one jerky frame does not set the glide. A
            // frame of 0.02 s takes a fifth of the new value; 0.1 s or more takes all of it.
            const float t = std::min(dt * 10, 1.0f);
            velocity_ = velocity_ + (moved - velocity_) * t;
        }
    }
    if (viewBounds_ != prevViewBounds_ || contentBounds_ != prevContentBounds_ || c->anchoredPosition() != prevPosition_) {
        onValueChanged.Invoke(normalizedPosition());
        // Taken after the callback, so the stored state already includes a move made by a handler
        // through SetNormalizedPosition.
        UpdatePrevData();
    }
    scrolling_ = false;
}

void ScrollRect::Awake() {
    auto find = [this](const std::string& path) -> RectTransform* {
        engine::Transform* t = path.empty() ? nullptr : transform().Find(path);
        return t ? t->sceneObject()->GetComponent<RectTransform>() : nullptr;
    };
    // Paths are looked up only for references not yet set; an empty path or an object without a
    // RectTransform gives null.
    if (!content.Get()) content = find(contentPath);
    if (!viewport.Get()) viewport = find(viewportPath);
}

void ScrollRect::OnDisable() {
    // Dropping drag and velocity keeps the content from gliding on, or following an old drag, when
    // the component is enabled again.
    dragging_ = false;
    scrolling_ = false;
    velocity_ = {};
}

float ScrollRect::horizontalNormalizedPosition() {
    UpdateBounds();
    const float cs = contentBounds_.size().x, vs = viewBounds_.size().x;
    // Content no larger than the view has no range to divide by, so the answer is just one end or
    // the other.
    if (cs <= vs || Approximately(cs, vs)) return viewBounds_.min().x > contentBounds_.min().x ? 1.0f : 0.0f;
    // Content at -50 to 150 in a view of 0 to 100 gives 50 / 100 = 0.5.
    return (viewBounds_.min().x - contentBounds_.min().x) / (cs - vs);
}

float ScrollRect::verticalNormalizedPosition() {
    UpdateBounds();
    const float cs = contentBounds_.size().y, vs = viewBounds_.size().y;
    if (cs <= vs || Approximately(cs, vs)) return viewBounds_.min().y > contentBounds_.min().y ? 1.0f : 0.0f;
    // 0 means the content's bottom edge is aligned with the view's, and 1 its top edge.
    return (viewBounds_.min().y - contentBounds_.min().y) / (cs - vs);
}

Vector2 ScrollRect::normalizedPosition() { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }

void ScrollRect::SetNormalizedPosition(Vector2 v) {
    SetNormalizedPosition(v.x, 0);
    SetNormalizedPosition(v.y, 1);
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
    RectTransform* c = content.Get();
    if (!c) return;
    RebuildContentLayout();
    UpdateBounds();
    // With 100 units hidden, value 0.25 and view minimum 0, the content's minimum should be -25.
    // If it is now -50 at anchored position 10, the target is 10 - 25 + 50 = 35.
    const float hidden = At(contentBounds_.size(), axis) - At(viewBounds_.size(), axis);
    const float contentMin = At(viewBounds_.min(), axis) - value * hidden;
    Vector2 anchored = c->anchoredPosition();
    const float target = At(anchored, axis) + contentMin - At(contentBounds_.min(), axis);
    if (std::fabs(At(anchored, axis) - target) > 0.01f) {
        At(anchored, axis) = target;
        // Written directly and not through SetContentAnchoredPosition, so an axis whose scrolling
        // is switched off can still be placed. Clearing the velocity stops an earlier glide from
        // carrying the content away again.
        c->SetAnchoredPosition(anchored);
        At(velocity_, axis) = 0;
        UpdateBounds();
    }
}

}  // namespace ui
