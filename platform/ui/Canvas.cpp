/*
 * Places screen-mode root canvases over the screen or before their camera, rebuilds the layouts
 * below roots, and tells which canvas, camera and sorting apply to an object. Questions about
 * ancestors go through Nearest, which sees only enabled canvases on active objects, so enabling or
 * disabling a canvas changes the answers from the next call on. Awake installs ListForCameras as
 * the source of canvas entries for rendering; LateUpdate and ForceUpdateCanvases both lead to
 * UpdateCanvas.
 */
#include "platform/ui/Canvas.h"

#include <utility>

#include "platform/engine/Engine.h"
#include "platform/render/CanvasSource.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScreenProjection.h"

namespace ui {
namespace {

using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

// Runs after every other component's late update, so the frame's moves are in.
constexpr int kCanvasUpdateOrder = 1 << 20;

// Starts at the parent, so a canvas never finds itself or another canvas on its own object.
Canvas* NearestAbove(const engine::Transform& t) {
    const engine::Transform* p = t.parent();
    return p ? Canvas::Nearest(*p->sceneObject()) : nullptr;
}

// The anchored positions of every rectangle below `rect`, parents first.
void CollectAnchored(const engine::Transform& t, std::vector<std::pair<engine::Handle<RectTransform>, Vector3>>& out) {
    // A position is stored before the recursion, so whoever walks the list meets a parent before
    // its children.
    for (engine::Transform* child : t.children()) {
        if (auto* r = child->sceneObject()->GetComponent<RectTransform>()) out.emplace_back(r, r->anchoredPosition3D());
        CollectAnchored(*child, out);
    }
}

// The canvases on active objects, depth first: the enabled ones, or all of them.
void CollectCanvases(engine::Transform& t, std::vector<Canvas*>& out, bool enabledOnly = true) {
    if (!t.sceneObject()->activeInHierarchy()) return;
    for (Canvas* c : t.sceneObject()->GetComponents<Canvas>())
        if (!enabledOnly || c->isActiveAndEnabled()) out.push_back(c);
    for (engine::Transform* child : t.children()) CollectCanvases(*child, out, enabledOnly);
}

// The canvases that sort on their own, for the cameras (platform/render/CanvasSource.h):
// the placement and camera are the root canvas's, the sorting the canvas's own.
bool HasEnabledCanvas(const engine::SceneObject& object) {
    for (Canvas* c : object.GetComponents<Canvas>())
        if (c->isActiveAndEnabled()) return true;
    return false;
}

// A disabled canvas hides what lies below it (up to the next enabled canvas).
void ListForCameras(std::vector<engine::render::CanvasEntry>& out) {
    // Kept between calls to reuse its storage, and cleared before and after use so that no canvas
    // pointer stays in it.
    static auto& canvases = *new std::vector<Canvas*>;
    canvases.clear();
    if (engine::Engine* eng = engine::Engine::TryCurrent())
        for (engine::SceneObject* root : eng->RootObjects()) CollectCanvases(root->transform(), canvases, false);
    for (Canvas* c : canvases) {
        if (!c->isActiveAndEnabled()) {
            if (!HasEnabledCanvas(*c->sceneObject()))  // the object's own enabled canvas wins
                out.push_back({c->sceneObject(), engine::render::CanvasPlacement::Hidden});
            continue;
        }
        // A nested canvas without its own sorting gets no entry. Those that pass are their own
        // sortingCanvas, so sortingLayer and renderOrder below give their own values.
        if (!c->overrideSorting && !c->isRootCanvas()) continue;
        const Canvas& root = *c->rootCanvas();
        engine::render::CanvasEntry e;
        e.object = c->sceneObject();
        e.camera = root.renderMode == RenderMode::ScreenSpaceOverlay ? nullptr : root.worldCamera();
        switch (root.renderMode) {
            case RenderMode::ScreenSpaceOverlay: e.placement = engine::render::CanvasPlacement::Overlay; break;
            // Without a camera it covers the screen as an overlay does.
            case RenderMode::ScreenSpaceCamera:
                e.placement = e.camera ? engine::render::CanvasPlacement::Camera : engine::render::CanvasPlacement::Overlay;
                break;
            case RenderMode::WorldSpace: e.placement = engine::render::CanvasPlacement::World; break;
        }
        e.sortingLayer = c->sortingLayer();
        e.sortingOrder = c->renderOrder();
        e.creationOrder = c->GetInstanceID();
        out.push_back(e);
    }
    canvases.clear();
}

}  // namespace

bool Canvas::isRootCanvas() const { return NearestAbove(transform()) == nullptr; }

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    while (Canvas* above = NearestAbove(root->transform())) root = above;
    return root;
}

const Canvas& Canvas::sortingCanvas() const {
    const Canvas* c = this;
    // Climbs while sorting is inherited: a nested canvas of order 9 without the override, under a
    // root of order 5, yields the root and so order 5.
    while (!c->overrideSorting) {
        const Canvas* above = NearestAbove(c->transform());
        if (!above) break;
        c = above;
    }
    return *c;
}

engine::Camera* Canvas::eventCamera() const {
    const Canvas& root = *const_cast<Canvas*>(this)->rootCanvas();
    switch (root.renderMode) {
        case RenderMode::ScreenSpaceOverlay: return nullptr;
        case RenderMode::ScreenSpaceCamera: return root.worldCamera();
        case RenderMode::WorldSpace: return root.worldCamera() ? root.worldCamera() : engine::Camera::main();
    }
    return nullptr;
}

Canvas* Canvas::Nearest(const engine::SceneObject& object) {
    for (const engine::Transform* t = &object.transform(); t; t = t->parent()) {
        // An inactive object is passed over and does not end the walk, since a parent above it may
        // still be active and carry the canvas.
        if (!t->sceneObject()->activeInHierarchy()) continue;
        for (Canvas* c : t->sceneObject()->GetComponents<Canvas>())
            if (c->isActiveAndEnabled()) return c;
    }
    return nullptr;
}

void Canvas::ActiveCanvases(std::vector<Canvas*>& out) {
    out.clear();
    engine::Engine* eng = engine::Engine::TryCurrent();
    if (!eng) return;
    for (engine::SceneObject* root : eng->RootObjects()) CollectCanvases(root->transform(), out);
}

void Canvas::ForceUpdateCanvases() {
    std::vector<Canvas*> canvases;
    ActiveCanvases(canvases);
    // The roots are picked before any is updated; the handles let one destroyed during an earlier
    // update be skipped.
    std::vector<engine::Handle<Canvas>> roots;
    for (Canvas* c : canvases)
        if (c->isRootCanvas()) roots.emplace_back(c);
    for (const auto& h : roots)
        if (Canvas* c = h.Get()) c->UpdateCanvas();
}

void Canvas::Awake() {
    SetExecutionOrder(kCanvasUpdateOrder);
    engine::render::CanvasSource::Install(&ListForCameras);
    if (!sceneObject()->GetComponent<RectTransform>()) sceneObject()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() { DriveRootRect(); }

void Canvas::LateUpdate() {
    if (isRootCanvas()) UpdateCanvas();
}

void Canvas::UpdateCanvas() {
    // The rectangle comes first, so the layouts are rebuilt against the current screen size.
    DriveRootRect();
    if (auto* rect = sceneObject()->GetComponent<RectTransform>()) LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
}

void Canvas::DriveRootRect() {
    if (renderMode == RenderMode::WorldSpace || !isRootCanvas()) return;
    auto* rect = sceneObject()->GetComponent<RectTransform>();
    if (!rect) return;
    // A zero or negative factor counts as 1, which keeps the division valid. A 1920 by 1080 screen
    // with factor 2 gives a 960 by 540 rectangle, and the overlay's local scale of 2 brings it
    // back to full pixels.
    const float s = scaleFactor > 0 ? scaleFactor : 1;
    const Vector2 screen = ScreenSize();
    const Vector2 size{screen.x / s, screen.y / s};
    engine::Transform& t = transform();
    const engine::Camera* camera = renderMode == RenderMode::ScreenSpaceCamera ? worldCamera() : nullptr;

    std::vector<std::pair<engine::Handle<RectTransform>, Vector3>> anchored;
    const bool resized = rect->size() != size || rect->pivot() != Vector2{0.5f, 0.5f};
    // Must run before the setters below change the rectangle the children are anchored to. When
    // size and pivot already match, the tree is not walked and nothing is restored.
    if (resized) CollectAnchored(t, anchored);
    rect->SetPivot({0.5f, 0.5f});
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({0, 0});
    rect->SetSizeDelta(size);
    if (camera) {
        const engine::Transform& ct = camera->transform();
        // orthographicSize is half the view's height: 5 on a screen 1000 pixels high gives 0.01
        // units per pixel. With factor 2 the scale is 0.02, so the 500 high rectangle spans the
        // view's 10 units.
        const float unitsPerPixel = camera->orthographicSize * 2 / screen.y;
        t.SetPosition(ct.position() + ct.rotation() * Vector3{0, 0, planeDistance});
        t.SetRotation(ct.rotation());
        const float k = unitsPerPixel * s;
        t.SetLocalScale({k, k, k});
    } else {
        t.SetPosition({screen.x / 2, screen.y / 2, 0});
        t.SetRotation(engine::Quaternion::identity());
        t.SetLocalScale({s, s, s});
    }
    // Empty unless the rectangle changed; parents are restored before their children.
    for (auto& [h, p] : anchored)
        if (RectTransform* r = h.Get()) r->SetAnchoredPosition3D(p);
}

}  // namespace ui
