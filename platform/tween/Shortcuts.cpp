/*
 * Builds tweens for common object properties out of the general To. Each shortcut passes a small
 * reader and writer to one of two templates, which wrap them in a handle lookup and then set the
 * object as both link and target.
 */
#include "platform/tween/Shortcuts.h"

namespace tween {
namespace {

// A float property of an engine object reached through its handle: reads 0 and writes
// nothing once the object is gone.
template <class T, class Read, class Write>
Tween Property(T& object, float to, float duration, Read read, Write write) {
    // The closures hold this handle rather than the reference, since the tween can outlive the
    // object.
    engine::Handle<T> h(&object);
    Tween t = To([h, read] { T* o = h.Get(); return o ? read(*o) : 0.0f; },
                 [h, write](float v) { if (T* o = h.Get()) write(*o, v); }, to, duration);
    // Set before the tween is first stepped, so a destroyed object is noticed before its start
    // value is read.
    t.SetLink(&object).SetTarget(&object);
    return t;
}

template <class T, class Read, class Write>
Tween VectorProperty(T& object, engine::Vector3 to, float duration, Read read, Write write) {
    // Works as Property does, with a zero vector as the reading for a lost object.
    engine::Handle<T> h(&object);
    Tween t = To([h, read] { T* o = h.Get(); return o ? read(*o) : engine::Vector3{}; },
                 [h, write](engine::Vector3 v) { if (T* o = h.Get()) write(*o, v); }, to, duration);
    t.SetLink(&object).SetTarget(&object);
    return t;
}

}  // namespace

Tween ScaleTo(engine::Transform& transform, engine::Vector3 to, float duration) {
    return VectorProperty(
        transform, to, duration, [](engine::Transform& t) { return t.localScale(); },
        [](engine::Transform& t, engine::Vector3 v) { t.SetLocalScale(v); });
}

Tween MoveLocalTo(engine::Transform& transform, engine::Vector3 to, float duration) {
    return VectorProperty(
        transform, to, duration, [](engine::Transform& t) { return t.localPosition(); },
        [](engine::Transform& t, engine::Vector3 v) { t.SetLocalPosition(v); });
}

Tween FadeTo(engine::CanvasGroup& group, float to, float duration) {
    return Property(
        group, to, duration, [](engine::CanvasGroup& g) { return g.alpha(); },
        [](engine::CanvasGroup& g, float v) { g.SetAlpha(v); });
}

Tween FadeTo(engine::Image& image, float to, float duration) {
    // Only alpha is written, so changes made to the other colour channels while the fade runs are
    // kept.
    return Property(
        image, to, duration, [](engine::Image& i) { return i.color.a; }, [](engine::Image& i, float v) { i.color.a = v; });
}

Tween OrthographicSizeTo(engine::Camera& camera, float to, float duration) {
    return Property(
        camera, to, duration, [](engine::Camera& c) { return c.orthographicSize; },
        [](engine::Camera& c, float v) { c.orthographicSize = v; });
}

}  // namespace tween
