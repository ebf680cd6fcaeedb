/*
 * Converts between screen and world points through the given camera, or treats pixels as world
 * units when the camera is null.
 */
#include "platform/ui/ScreenProjection.h"

#include "platform/engine/Screen.h"

namespace ui {

engine::Vector2 ScreenSize() {
    return {static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())};
}

engine::Vector3 ScreenProjection::WorldToScreenPoint(const engine::Camera* camera, engine::Vector3 world) {
    return camera ? camera->WorldToScreenPoint(world) : engine::Vector3{world.x, world.y, 0};
}

engine::Vector3 ScreenProjection::ScreenToWorldPoint(const engine::Camera* camera, engine::Vector3 screen) {
    return camera ? camera->ScreenToWorldPoint(screen) : engine::Vector3{screen.x, screen.y, 0};
}

Ray ScreenProjection::ScreenPointToRay(const engine::Camera* camera, engine::Vector2 screen) {
    // Starting at z -1000 gives overlay content a non-negative distance wherever the ray meets it
    // at z -1000 or above; content at z 0 is met at distance 1000.
    if (!camera) return {{screen.x, screen.y, -1000}, {0, 0, 1}};
    // From the camera's own plane (distances of hits count from the camera).
    return {camera->ScreenToWorldPoint({screen.x, screen.y, 0}), camera->transform().rotation() * engine::Vector3{0, 0, 1}};
}

}  // namespace ui
