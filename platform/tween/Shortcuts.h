#pragma once
// Tweens of engine objects' properties. Each one is linked to its object (it ends,
// without completing, once the object is destroyed), takes the object as its target
// (tween::Kill(&object) finds it) and reads its start value when it starts.
#include "platform/engine/Camera.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/Image.h"
#include "platform/engine/SceneObject.h"
#include "platform/tween/Tween.h"

namespace tween {

// The transform's local scale.
Tween ScaleTo(engine::Transform& transform, engine::Vector3 to, float duration);
// The transform's local position.
Tween MoveLocalTo(engine::Transform& transform, engine::Vector3 to, float duration);
// The canvas group's alpha.
Tween FadeTo(engine::CanvasGroup& group, float to, float duration);
// The alpha of the image's colour.
Tween FadeTo(engine::Image& image, float to, float duration);
// The camera's orthographic size.
Tween OrthographicSizeTo(engine::Camera& camera, float to, float duration);

}  // namespace tween
