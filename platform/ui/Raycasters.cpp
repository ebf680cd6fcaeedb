/*
 * Finds what a screen point hits, on canvases and among 2-D polygon colliders, and appends the
 * hits to the caller's results. Both ray casters turn the point into a ray through
 * ScreenProjection, filter their candidates, sort them and only then number and append them.
 * GraphicRaycaster walks its canvas in draw order and puts the last drawn first, while
 * Physics2DRaycaster goes through the enabled colliders and puts the nearest first. Enabled ray
 * casters sit in one shared list, which Active filters into plain pointers.
 */
#include "platform/ui/Raycasters.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Renderer.h"
#include "platform/render/SortingLayers.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroups.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PolygonCollider2D.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/ScreenProjection.h"
#include "platform/ui/detail/EnabledList.h"

namespace ui {
namespace {

using engine::Vector3;

detail::EnabledList<BaseRaycaster>& Registry() {
    static detail::EnabledList<BaseRaycaster> s;
    return s;
}

// The graphic of the object that ray casts may hit, if any (the first one).
const engine::Component* RaycastGraphicOf(const engine::SceneObject& o) {
    for (const auto& c : o.components())
        if (!c->destroying() && IsRaycastGraphic(*c)) return c.get();
    // The caller gives such an object no depth number, but still visits its children.
    return nullptr;
}

// Depth-first over the canvas's own objects in draw order; a nested enabled canvas
// starts a subtree of its own and is left out.
template <class F>
void ForEachOwnObject(engine::Transform& t, const Canvas& canvas, bool isRoot, F&& fn) {
    engine::SceneObject* o = t.sceneObject();
    // Returning here drops the whole subtree, not just this object.
    if (!o->activeInHierarchy()) return;
    // The starting object is exempt because it carries the canvas itself. A nested canvas that is
    // disabled does not stop the walk, so its graphics count as this canvas's own.
    if (!isRoot)
        for (Canvas* c : o->GetComponents<Canvas>())
            if (c->isActiveAndEnabled() && c != &canvas) return;
    fn(*o);
    for (engine::Transform* child : t.children()) ForEachOwnObject(*child, canvas, false, fn);
}

Vector3 Forward(const engine::Transform& t) { return t.rotation() * Vector3{0, 0, 1}; }

}  // namespace

int SortingLayerValue(const std::string& name) { return engine::render::SortingLayers::ValueOf(name); }

// ---- BaseRaycaster ----

void BaseRaycaster::OnEnable() { Registry().Add(this); }

void BaseRaycaster::OnDisable() { Registry().Remove(this); }

void BaseRaycaster::Active(std::vector<BaseRaycaster*>& out) {
    out.clear();
    // Being listed is not enough: the handle may have gone null or the component may no longer be
    // active, so both are checked at each call.
    for (const auto& h : Registry().items())
        if (BaseRaycaster* r = h.Get(); r && r->isActiveAndEnabled()) out.push_back(r);
}

// ---- GraphicRaycaster ----

Canvas* GraphicRaycaster::canvas() const { return sceneObject()->GetComponent<Canvas>(); }

engine::Camera* GraphicRaycaster::eventCamera() const {
    const Canvas* c = canvas();
    return c ? c->eventCamera() : nullptr;
}

int GraphicRaycaster::sortOrderPriority() const {
    const Canvas* c = canvas();
    // Only a canvas without an event camera reports its order; otherwise the result is INT_MIN,
    // the same as the base class's default.
    return c && c->eventCamera() == nullptr ? c->renderOrder() : INT_MIN;
}

int GraphicRaycaster::renderOrderPriority() const {
    // Overlay canvases of one sorting order draw in the order they were made.
    Canvas* c = canvas();
    return c && c->eventCamera() == nullptr ? c->rootCanvas()->GetInstanceID() : INT_MIN;
}

const BaseRaycaster* GraphicRaycaster::rootRaycaster() const {
    Canvas* c = canvas();
    if (!c) return this;
    // A root canvas without a GraphicRaycaster on its object leaves this ray caster as its own
    // root, so the result is never null.
    const auto* root = c->rootCanvas()->sceneObject()->GetComponent<GraphicRaycaster>();
    return root ? root : this;
}

void GraphicRaycaster::Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) {
    Canvas* c = canvas();
    if (!c || !c->isActiveAndEnabled()) return;
    const engine::Camera* camera = c->eventCamera();
    const engine::Vector2 screen = eventData.position;
    const Ray ray = ScreenProjection::ScreenPointToRay(camera, screen);
    const Vector3 cameraForward = camera ? Forward(camera->transform()) : Vector3{0, 0, 1};

    candidates_.clear();
    int depth = 0;
    ForEachOwnObject(c->transform(), *c, true, [&](engine::SceneObject& o) {
        const engine::Component* graphic = RaycastGraphicOf(o);
        if (!graphic) return;
        // The number is taken before the hit tests, so it reflects draw order and not which
        // graphics were hit. With three graphics and the middle one missed, the hits keep depths 0
        // and 2, and 2 is listed first.
        const int d = depth++;
        const auto* rect = o.GetComponent<engine::RectTransform>();
        if (!rect || !RectTransformUtility::RectangleContainsScreenPoint(*rect, screen, camera)) return;
        if (!CanvasGroups::BlocksRaycasts(o)) return;
        if (const auto* g = dynamic_cast<const Graphic*>(graphic); g && !g->IsRaycastLocationValid(screen, camera)) return;
        candidates_.push_back({&o, d});
    });
    std::stable_sort(candidates_.begin(), candidates_.end(),
                     [](const Candidate& a, const Candidate& b) { return a.depth > b.depth; });

    const int layer = SortingLayerValue(c->sortingLayer());
    const int order = c->renderOrder();
    for (const Candidate& cand : candidates_) {
        const engine::Transform& t = cand.object->transform();
        const Vector3 forward = Forward(t);
        // A graphic turned half around has a dot product of -1 and is skipped; one seen exactly
        // edge-on gives 0 and is skipped too. Without a camera, +z stands in for the viewing
        // direction.
        if (ignoreReversedGraphics && Vector3::Dot(cameraForward, forward) <= 0) continue;
        float distance = 0;
        if (camera) {
            const float facing = Vector3::Dot(forward, ray.direction);
            // A ray parallel to the graphic's plane has no single meeting point, and the division
            // below would be by zero.
            if (facing == 0) continue;
            // Distance along the ray to the graphic's plane: from z -10 along +z to an unrotated
            // graphic at z 5 it is 15. Negative values lie behind the ray's start. Without a
            // camera every hit keeps distance 0.
            distance = Vector3::Dot(forward, t.position() - ray.origin) / facing;
            if (distance < 0) continue;
        }
        RaycastResult r;
        r.sceneObject = cand.object;
        r.module = this;
        r.distance = distance;
        // Counts on from hits already in the list, so indexes stay unique when several ray casters
        // append to the same results.
        r.index = static_cast<float>(results.size());
        r.depth = cand.depth;
        r.sortingLayer = layer;
        r.sortingOrder = order;
        r.worldPosition = camera ? ray.GetPoint(distance) : Vector3{screen.x, screen.y, t.position().z};
        r.worldNormal = -forward;
        r.screenPosition = screen;
        results.push_back(r);
    }
}

// ---- Physics2DRaycaster ----

engine::Camera* Physics2DRaycaster::eventCamera() const { return sceneObject()->GetComponent<engine::Camera>(); }

void Physics2DRaycaster::Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) {
    const engine::Camera* camera = eventCamera();
    if (!camera || !camera->isActiveAndEnabled()) return;
    const Ray ray = ScreenProjection::ScreenPointToRay(camera, eventData.position);
    // Colliders are met on planes of constant z, which a ray with almost no z component would
    // reach only at huge distances or not at all.
    if (std::fabs(ray.direction.z) < 1e-6f) return;
    const uint32_t mask = camera->cullingMask & eventMask;

    hits_.clear();
    for (const auto& h : PolygonCollider2D::Enabled()) {
        const PolygonCollider2D* collider = h.Get();
        if (!collider || !collider->isActiveAndEnabled()) continue;
        const engine::SceneObject& o = *collider->sceneObject();
        // The range check comes before the shift, since shifting a 32-bit value by a negative
        // amount or by 32 or more is undefined. Layer 5, for example, needs bit value 32 set in
        // both the camera's and the event mask.
        if (o.layer() < 0 || o.layer() > 31 || !(mask & (1u << o.layer()))) continue;
        const float distance = (collider->transform().position().z - ray.origin.z) / ray.direction.z;
        if (distance < 0) continue;
        const Vector3 p = ray.GetPoint(distance);
        if (!collider->OverlapPoint({p.x, p.y})) continue;
        RaycastResult r;
        r.sceneObject = const_cast<engine::SceneObject*>(&o);
        r.module = this;
        r.distance = distance;
        r.worldPosition = p;
        r.worldNormal = -ray.direction;
        r.screenPosition = eventData.position;
        // Without a renderer on the object, the sorting layer and order stay as RaycastResult
        // initialises them.
        if (const auto* renderer = o.GetComponent<engine::Renderer>()) {
            r.sortingLayer = SortingLayerValue(renderer->sortingLayerName);
            r.sortingOrder = renderer->sortingOrder;
        }
        hits_.push_back(r);
    }
    std::stable_sort(hits_.begin(), hits_.end(),
                     [](const RaycastResult& a, const RaycastResult& b) { return a.distance < b.distance; });
    // Indexes are given after sorting, so they follow the nearest-first order; colliders at equal
    // distance stay in the order they were enabled.
    for (RaycastResult& r : hits_) {
        r.index = static_cast<float>(results.size());
        results.push_back(r);
    }
}

}  // namespace ui
