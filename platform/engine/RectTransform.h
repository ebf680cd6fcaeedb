#pragma once
// RectTransform: the rectangle of a user-interface object, a component beside its
// Transform. Anchors (minimum and maximum corner, fractions of the parent's rectangle),
// a pivot (fraction of its own rectangle), a size delta and the anchored position.
//
// The rectangle's size is sizeDelta + (anchorMax - anchorMin) * the parent rectangle's
// size (no parent rectangle: a size of zero). The anchored position is where the pivot
// sits relative to the anchors' reference point; it is the transform's local position
// shifted by that point, so moving either one moves the other. Main thread only.
#include "platform/engine/Math.h"
#include "platform/engine/SceneObject.h"

namespace engine {

class RectTransform : public Component {
public:
    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(Vector2 v) { anchorMin_ = v; }
    void SetAnchorMax(Vector2 v) { anchorMax_ = v; }
    void SetPivot(Vector2 v) { pivot_ = v; }
    void SetSizeDelta(Vector2 v) { sizeDelta_ = v; }

    // The pivot's position relative to the anchors' reference point, with the local z.
    Vector3 anchoredPosition3D() const;
    void SetAnchoredPosition3D(Vector3 v);
    Vector2 anchoredPosition() const {
        Vector3 p = anchoredPosition3D();
        return {p.x, p.y};
    }
    void SetAnchoredPosition(Vector2 v) { SetAnchoredPosition3D({v.x, v.y, transform().localPosition().z}); }

    // The rectangle's size.
    Vector2 size() const;

    // Copies anchors, pivot and size delta from another rectangle.
    void CopyLayout(const RectTransform& from);

private:
    // The reference point of the anchors in the parent's local space.
    Vector2 AnchorReference() const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100, 100};
};

}  // namespace engine
