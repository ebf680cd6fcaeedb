/*
 * Derives a rectangle's size and anchored position on demand from its anchors, pivot and size
 * delta, climbing the parents until one has no rectangle. Nothing is cached, so a change in a
 * parent shows at the next read.
 */
#include "platform/engine/RectTransform.h"

namespace engine {
namespace {

const RectTransform* ParentRect(const Transform& t) {
    const Transform* parent = t.parent();
    return parent ? parent->sceneObject()->GetComponent<RectTransform>() : nullptr;
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

Vector2 RectTransform::size() const {
    const RectTransform* parent = ParentRect(transform());
    const Vector2 parentSize = parent ? parent->size() : Vector2{};
    // Stretched anchors 0 to 1 in a parent 200 wide with a delta of -20 give 180; equal anchors
    // leave the delta alone.
    return {sizeDelta_.x + (anchorMax_.x - anchorMin_.x) * parentSize.x,
            sizeDelta_.y + (anchorMax_.y - anchorMin_.y) * parentSize.y};
}

Vector2 RectTransform::AnchorReference() const {
    const RectTransform* parent = ParentRect(transform());
    if (!parent) return {};
    const Vector2 parentSize = parent->size();
    // The parent's local origin is its pivot: 200 wide with pivot 0.5 puts the minimum corner at
    // -100.
    const Vector2 parentMin{-parent->pivot_.x * parentSize.x, -parent->pivot_.y * parentSize.y};
    return {parentMin.x + Lerp(anchorMin_.x, anchorMax_.x, pivot_.x) * parentSize.x,
            parentMin.y + Lerp(anchorMin_.y, anchorMax_.y, pivot_.y) * parentSize.y};
}

Vector3 RectTransform::anchoredPosition3D() const {
    const Vector3 local = transform().localPosition();
    const Vector2 ref = AnchorReference();
    return {local.x - ref.x, local.y - ref.y, local.z};
}

void RectTransform::SetAnchoredPosition3D(Vector3 v) {
    const Vector2 ref = AnchorReference();
    transform().SetLocalPosition({v.x + ref.x, v.y + ref.y, v.z});
}

// The position is not copied, and the new anchors shift the anchored position read afterwards.
void RectTransform::CopyLayout(const RectTransform& from) {
    anchorMin_ = from.anchorMin_;
    anchorMax_ = from.anchorMax_;
    pivot_ = from.pivot_;
    sizeDelta_ = from.sizeDelta_;
}

}  // namespace engine
