#include "platform/ui/ScreenProjection.h"

#include "platform/render/Screen.h"

namespace ui {
namespace {

// World units per pixel of an orthographic camera.
float UnitsPerPixel(const engine::Camera& camera) { return camera.orthographicSize * 2 / ScreenSize().y; }

}  // namespace

engine::Vector2 ScreenSize() {
    return {static_cast<float>(engine::render::Screen::width()), static_cast<float>(engine::render::Screen::height())};
}

engine::Vector3 ScreenProjection::WorldToScreenPoint(const engine::Camera* camera, engine::Vector3 world) {
    if (!camera) return {world.x, world.y, 0};
    const engine::Transform& t = camera->transform();
    const engine::Vector3 v = t.rotation().Inverse() * (world - t.position());
    const float k = UnitsPerPixel(*camera);
    const engine::Vector2 half = ScreenSize() * 0.5f;
    if (k == 0) return {half.x, half.y, v.z};
    return {v.x / k + half.x, v.y / k + half.y, v.z};
}

engine::Vector3 ScreenProjection::ScreenToWorldPoint(const engine::Camera* camera, engine::Vector3 screen) {
    if (!camera) return {screen.x, screen.y, 0};
    const engine::Transform& t = camera->transform();
    const float k = UnitsPerPixel(*camera);
    const engine::Vector2 half = ScreenSize() * 0.5f;
    const engine::Vector3 v{(screen.x - half.x) * k, (screen.y - half.y) * k, screen.z};
    return t.position() + t.rotation() * v;
}

Ray ScreenProjection::ScreenPointToRay(const engine::Camera* camera, engine::Vector2 screen) {
    if (!camera) return {{screen.x, screen.y, -1000}, {0, 0, 1}};
    return {ScreenToWorldPoint(camera, {screen.x, screen.y, 0}), camera->transform().rotation() * engine::Vector3{0, 0, 1}};
}

}  // namespace ui
