/*
 * Scrolls a water image with the map camera and drops pooled ripples on it at random times. Awake
 * measures the surface and derives the longest wait from its area; LateUpdate follows the view,
 * counts down and spawns. Width and height are read once, in Awake, and serve the texture
 * rectangle as well as the ripple positions.
 */
#include "presentation/graphics/WaterSurface.h"

#include <cmath>

#include "content/pools/PoolManager.h"
#include "foundation/debug/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Random.h"
#include "platform/engine/RectTransform.h"
#include "platform/ui/ScreenProjection.h"
#include "presentation/graphics/WaterRipple.h"

namespace BX {
namespace {

float RandomUpTo(float max) { return engine::Random::value() * max; }

}  // namespace

void WaterSurface::Awake() {
    if (engine::Engine* e = engine::Engine::TryCurrent())
        if (engine::SceneObject* cameras = e->Find("Cameras/MapCamera"))
            mapCamera = cameras->GetComponent<engine::Camera>();
    if (const auto* rect = sceneObject()->GetComponent<engine::RectTransform>()) {
        width = rect->size().x;
        height = rect->size().y;
    }
    // Twice the area halves the longest wait: 400 x 400 gives 15 s, 1600 x 800 gives 1.875 s.
    const float area = width * height;
    // Water of no area (or a broken rectangle) would wait forever or not at all.
    rippleInterval = area > 0 && std::isfinite(area) ? 15.0f / (area / 160000.0f) : 0.0f;
    rippleTime = RandomUpTo(rippleInterval);
}

void WaterSurface::LateUpdate() {
    // Comes before the interval check, so water without ripples still follows the view.
    FollowView();
    if (!(rippleInterval > 0)) return;
    rippleTime -= engine::Time::deltaTime();
    if (rippleTime > 0) return;
    // Drawn before spawning, so when the pool gives nothing the next try waits for a new countdown
    // instead of coming every frame.
    rippleTime = RandomUpTo(rippleInterval);
    SpawnRipple();
}

void WaterSurface::FollowView() {
    engine::Camera* camera = mapCamera.Get();
    auto* image = sceneObject()->GetComponent<engine::RawImage>();
    if (!camera || !image) {
        if (!warned_)
            Debug::LogError("[WaterSurface] " + name() + " needs the camera of \"Cameras/MapCamera\" and a raw image");
        warned_ = true;
        return;
    }
    const engine::Vector3 p = ui::ScreenProjection::WorldToScreenPoint(camera, transform().position());
    // The position sets the offset and the size sets the extent: a screen x of 512 gives 0.5, and
    // a width of 1024 at scale 1.58 gives 1.58.
    image->uvRect = {p.x / 1024.0f, p.y / 1024.0f, width / 1024.0f * parentScaleX, height / 1024.0f * parentScaleY};
}

void WaterSurface::SpawnRipple() {
    engine::SceneObject* ripple = PoolManager::Instance()->GetObjectFromPool(
        kRippleTemplate, 1, PoolManager::PoolInflateType::INCREMENT, PoolManager::PoolRecycleType::ACTIVE);
    if (!ripple) return;
    ripple->transform().SetParent(&transform(), true);
    // Set after SetParent, because these values are relative to the surface.
    ripple->transform().SetLocalPosition({RandomUpTo(width), RandomUpTo(height), 1});
    ripple->transform().SetLocalScale({1, 1, 1});
    // Runs last: Reset replaces the scale set above with its own starting scale.
    if (auto* r = ripple->GetComponent<WaterRipple>()) r->Reset();
}

}  // namespace BX
