#pragma once
// A scroll view: a content rectangle that the pointer drags inside a view rectangle (the
// viewport, or the scroll view's own rectangle), with elastic or clamped edges, inertia
// after a release and wheel scrolling. Positions are the content's anchored position;
// bounds are taken in the view's local space, the content's grown to the view's size
// (about the content's pivot) when smaller, so only content larger than the view moves.
//
// Every frame after the updates (LateUpdate), with the unscaled frame time dt: the
// content's layout is rebuilt and the bounds taken; when not dragged and off its edges or
// moving, each axis either springs back (elastic: a critically damped spring over
// `elasticity` seconds, three times as long right after a wheel scroll) or glides (with
// inertia the velocity shrinks by decelerationRate^dt and stops below 1 unit/s; without,
// it stops); clamped content is then kept inside. While dragged with inertia the velocity
// follows the movement (lerp by dt * 10). When the content or the bounds changed,
// onValueChanged gets the normalized position. Drags take the primary button only; a
// drag past an elastic edge is damped: (1 - 1 / (|o| * 0.55 / v + 1)) * v of an
// overstretch o over a view of size v. Main thread only.
#include <string>

#include "platform/engine/Camera.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/UI.h"
#include "platform/ui/Bounds.h"
#include "platform/ui/EventHandlers.h"

namespace ui {

// The engine's critically damped spring: moves `current` towards `target` over about
// `smoothTime` seconds, updating `velocity`; never overshoots.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime);

class ScrollRect : public engine::Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    enum class MovementType : int { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    engine::Handle<engine::RectTransform> content;
    engine::Handle<engine::RectTransform> viewport;  // none: the scroll view's own rectangle
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;  // fraction of the velocity left after one second
    float scrollSensitivity = 1;
    engine::Event<engine::Vector2> onValueChanged;
    // Editor data: paths below the scroll view's object, resolved when it wakes while
    // `content` (`viewport`) is unset.
    std::string contentPath, viewportPath;

    engine::Vector2 velocity() const { return velocity_; }
    void SetVelocity(engine::Vector2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = {}; }
    bool dragging() const { return dragging_; }

    // 0 with the content's left (bottom) edge at the view's, 1 with its right (top) edge
    // at the view's; content no larger than the view reads 0 (1 when pushed past).
    engine::Vector2 normalizedPosition();
    void SetNormalizedPosition(engine::Vector2 v);
    float horizontalNormalizedPosition();
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
    float verticalNormalizedPosition();
    void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }

    engine::RectTransform* viewRect() const;
    const Bounds& contentBounds() const { return contentBounds_; }
    const Bounds& viewBounds() const { return viewBounds_; }

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void OnScroll(PointerEventData& eventData) override;

    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;

    static float RubberDelta(float overStretching, float viewSize);

protected:
    // The one way the content moves: axes that may not move keep their value.
    virtual void SetContentAnchoredPosition(engine::Vector2 position);
    virtual void SetNormalizedPosition(float value, int axis);
    void UpdateBounds();
    // How far the content, moved by delta, would lie past the view's edges.
    engine::Vector2 CalculateOffset(engine::Vector2 delta) const;
    void UpdatePrevData();
    void RebuildContentLayout();
    // The bounds taken at the start of each frame's motion step; a list that keeps only
    // the cells in view refreshes them here.
    virtual void UpdateFrameBounds() { UpdateBounds(); }
    // The content's corners in the view's space, before growing to the view's size.
    Bounds ContentBoundsInView() const;

    engine::Vector2 pointerStartLocalCursor_;
    engine::Vector2 contentStartPosition_;
    engine::Vector2 prevPosition_;
    Bounds contentBounds_, viewBounds_, prevContentBounds_, prevViewBounds_;
    engine::Vector2 velocity_;
    bool dragging_ = false;
    bool scrolling_ = false;

private:
    const engine::Camera* EventCamera() const;
};

}  // namespace ui
