// Camera: orthographic projection between world, viewport and screen.
#include "platform/engine/Camera.h"
#include "platform/engine/Screen.h"

namespace engine {
namespace {

struct Axes {
    Vector3 position, right, up, forward;
};

// Rotates the unit axes by the world rotation, so a dot product with one of them measures an
// offset along it in world units.
Axes AxesOf(const Camera& camera) {
    const Transform& t = camera.transform();
    const Quaternion q = t.rotation();
    return {t.position(), q * Vector3{1, 0, 0}, q * Vector3{0, 1, 0}, q * Vector3{0, 0, 1}};
}

}  // namespace

// The casts keep the fraction: 1920 by 1080 gives about 1.78, where integer division would give 1.
float Camera::aspect() const { return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()); }

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Axes a = AxesOf(*this);
    const Vector3 d = world - a.position;
    const float halfHeight = orthographicSize;
    const float halfWidth = orthographicSize * aspect();
    // A camera of size 0 sees everything at its centre.
    if (halfHeight == 0) return {0.5f, 0.5f, Vector3::Dot(d, a.forward)};
    // Dividing by the full extent gives -0.5..0.5 across the view, and adding 0.5 moves that to
    // 0..1. With size 5 and aspect 2 the view is 20 units wide, so a point 5 units to the right
    // lands at x = 0.75.
    return {Vector3::Dot(d, a.right) / (2 * halfWidth) + 0.5f, Vector3::Dot(d, a.up) / (2 * halfHeight) + 0.5f,
            Vector3::Dot(d, a.forward)};
}

// Inverse of WorldToViewportPoint for a non-zero size. With size 0 the x and y terms vanish and
// every point falls on the camera's forward axis.
Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    const Axes a = AxesOf(*this);
    const float halfHeight = orthographicSize;
    const float halfWidth = orthographicSize * aspect();
    return a.position + a.right * ((viewport.x - 0.5f) * 2 * halfWidth) + a.up * ((viewport.y - 0.5f) * 2 * halfHeight) +
           a.forward * viewport.z;
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
    return {screen.x / static_cast<float>(Screen::width()), screen.y / static_cast<float>(Screen::height()), screen.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
    return {viewport.x * static_cast<float>(Screen::width()), viewport.y * static_cast<float>(Screen::height()),
            viewport.z};
}

// Screen points are worked out in pixels directly, not through the viewport: pixel-exact
// inputs (a unit per pixel, whole-pixel rectangles) then give pixel-exact results.
Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Axes a = AxesOf(*this);
    const Vector3 d = world - a.position;
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // One factor serves both axes, so the aspect is not needed. With size 5 and a height of 1000 a
    // pixel is 0.01 units, and a point 1 unit right of the camera lands 100 pixels right of the
    // centre.
    const float unitsPerPixel = orthographicSize * 2 / h;
    if (unitsPerPixel == 0) return {w / 2, h / 2, Vector3::Dot(d, a.forward)};
    return {Vector3::Dot(d, a.right) / unitsPerPixel + w / 2, Vector3::Dot(d, a.up) / unitsPerPixel + h / 2,
            Vector3::Dot(d, a.forward)};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const Axes a = AxesOf(*this);
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    const float unitsPerPixel = orthographicSize * 2 / h;
    // Undoes WorldToScreenPoint: the offset from the screen's centre is scaled to units, then laid
    // along the camera's axes.
    return a.position + a.right * ((screen.x - w / 2) * unitsPerPixel) + a.up * ((screen.y - h / 2) * unitsPerPixel) +
           a.forward * screen.z;
}

Ray Camera::ViewportPointToRay(Vector3 viewport) const {
    // The incoming z is replaced by the near plane's distance, so only x and y choose the ray.
    const Vector3 origin = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
    return Ray(origin, transform().rotation() * Vector3{0, 0, 1});
}

Ray Camera::ScreenPointToRay(Vector3 screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

}  // namespace engine
