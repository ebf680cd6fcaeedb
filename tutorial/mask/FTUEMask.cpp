/*
 * Dims the screen around a tutorial target and decides which pointer events reach the objects
 * beneath. The mask setters project the target to screen corners, keep them in clickRangeArr for
 * hit tests, and convert them to the mask's local space for the mesh in positions_ and indices_,
 * which OnPopulateMesh emits once Refresh has marked it dirty. The pointer handlers test the event
 * position against the stored areas, run the owner's callback, refill the shared results list by a
 * raycast and forward the event from there. A press inside an area also arms the long press, which
 * release, DisableMask and OnDisable cancel.
 */
#include "tutorial/mask/FTUEMask.h"

#include "foundation/extensions/BXTransformExtension.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Invoke.h"
#include "platform/engine/Mesh.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/ExecuteEvents.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/ScreenProjection.h"

namespace BX::FTUE {
namespace {

using MaskGeometry::Corners;
using ui::RectTransformUtility;

std::string PathOf(engine::SceneObject* o) { return o ? BXTransformExtension::GetPath(&o->transform()) : std::string(); }
engine::SceneObject* ObjectOf(engine::RectTransform* r) { return r ? r->sceneObject() : nullptr; }

engine::Vector2 Flat(engine::Vector3 v) { return {v.x, v.y}; }

}  // namespace

void FTUEMask::Awake() {
    // Capacity, not a limit: both lists still grow past these sizes.
    pendingCalls_.reserve(4);
    results.reserve(16);
}

void FTUEMask::OnDisable() { CanelAllInvoke(); }

// Screen pixels to the mask's own local space, where the mesh and the hint live. An overlay canvas
// needs a null camera here, because its screen and canvas coordinates already agree; the other
// render modes go through the root canvas's camera.
engine::Vector2 FTUEMask::ToLocal(engine::Vector2 screen) {
    engine::RectTransform* own = rectTransform();
    if (!own) return screen;
    ui::Canvas* c = canvas();
    ui::Canvas* root = c ? c->rootCanvas() : nullptr;
    const engine::Camera* camera =
        root && root->renderMode != ui::RenderMode::ScreenSpaceOverlay ? root->worldCamera() : nullptr;
    engine::Vector2 local;
    RectTransformUtility::ScreenPointToLocalPointInRectangle(*own, screen, camera, local);
    return local;
}

// Screen corners of a UI target, taken from two opposite world corners and then scaled about their
// centre. A missing target or canvas gives zero corners, which callers treat as an ordinary area
// of no size.
Corners FTUEMask::GetRectTransformPosition(engine::RectTransform* target, float scaleNum) {
    if (!target) return {};
    ui::Canvas* canvas = ui::Canvas::Nearest(*target->sceneObject());
    if (!canvas) return {};
    // The canvas's render mode picks the projection: none for an overlay, its camera, or
    // the main camera for a world canvas without one.
    const engine::Camera* camera = canvas->eventCamera();
    ui::Corners world = RectTransformUtility::WorldCorners(*target);
    Corners screen{RectTransformUtility::WorldToScreenPoint(camera, world[0]),
                   RectTransformUtility::WorldToScreenPoint(camera, world[2])};
    return MaskGeometry::ScaleAboutCentre(screen, scaleNum);
}

// Local space, not screen pixels: the result is the mask's own rectangle, so it can be combined
// directly with corners that went through ToLocal.
Corners FTUEMask::GetScreenPosition() {
    engine::RectTransform* own = rectTransform();
    if (!own) return MaskGeometry::OwnArea({}, {});
    engine::Rect r = RectTransformUtility::LocalRect(*own);
    return MaskGeometry::OwnArea({r.x, r.y}, {r.x + r.width, r.y + r.height});
}

// Frames a scene object by its meshes: each mesh's local bounds minimum and maximum are projected
// through the main camera, and the pairs are folded into one area. Disabled skinned renderers are
// left out, while mesh filters are taken without such a test.
Corners FTUEMask::GUIRectWithObject(engine::SceneObject& target) {
    projectedScratch_.clear();
    const engine::Camera* camera = engine::Camera::main();
    auto add = [&](const engine::Component& carrier, const std::shared_ptr<engine::Mesh>& mesh) {
        // A component without mesh data has no bounds to frame.
        if (!mesh) return;
        const engine::Transform& t = carrier.transform();
        projectedScratch_.push_back(
            {Flat(ui::ScreenProjection::WorldToScreenPoint(camera, t.TransformPoint(mesh->boundsMin))),
             Flat(ui::ScreenProjection::WorldToScreenPoint(camera, t.TransformPoint(mesh->boundsMax)))});
    };
    std::vector<engine::MeshFilter*> filters;
    target.GetComponentsInChildren(filters);
    for (auto* f : filters) add(*f, f->sharedMesh);
    std::vector<engine::SkinnedMeshRenderer*> skinned;
    target.GetComponentsInChildren(skinned);
    for (auto* s : skinned)
        if (s->enabled()) add(*s, s->sharedMesh);
    return MaskGeometry::FoldProjectedBounds(projectedScratch_);
}

// Makes the hint cover the given local corners. For corners (100, 200) and (300, 260) the size
// becomes (200, 60) and the position (200, 230). The reparenting comes first because size and
// position are meant relative to the mask.
void FTUEMask::PlaceHint(engine::RectTransform* hint, Corners local) {
    if (!hint) return;
    hint->transform().SetParent(&transform(), false);
    hint->SetSizeDelta(local.rt - local.lb);
    hint->SetAnchoredPosition((local.lb + local.rt) * 0.5f);
}

// Enabling undoes what DisableMask did to the component, but IsMaskVisible is left as it was, so
// after DisableMask the dimming also needs SetMaskVisible(true).
void FTUEMask::Refresh() {
    SetEnabled(true);
    SetVerticesDirty();
}

// The same hole is kept twice: in screen pixels for isClickInside, which compares pointer
// positions, and in local space for the mesh. With isHintCellArr the area and bands are added to
// those of earlier calls; otherwise they replace them.
void FTUEMask::CutHole(Corners screen, std::string targetPath, engine::RectTransform* hint, bool isHintCellArr) {
    if (!isHintCellArr) clickRangeArr.clear();
    clickRangeArr.push_back(std::make_unique<Math::Rectangle>(screen.lb, screen.rt, std::move(targetPath)));
    Corners hole{ToLocal(screen.lb), ToLocal(screen.rt)};
    if (!isHintCellArr) {
        positions_.clear();
        indices_.clear();
    }
    MaskGeometry::AddBands(positions_, indices_, GetScreenPosition(), hole);
    PlaceHint(hint, hole);
}

void FTUEMask::SetRectangleMask(engine::RectTransform* target, engine::RectTransform* hint, bool clickThrough,
                                engine::SceneObject* /*clickTarget*/, bool isHintCellArr, float scaleNum) {
    // The hint is placed while inactive, then given back its own flag.
    bool hintWasActive = hint && hint->sceneObject()->activeSelf();
    if (hint) hint->sceneObject()->SetActive(false);
    canClickThrough_ = clickThrough;
    CutHole(GetRectTransformPosition(target, scaleNum), PathOf(ObjectOf(target)), hint, isHintCellArr);
    if (hint) hint->sceneObject()->SetActive(hintWasActive);
    Refresh();
}

void FTUEMask::SetRectangleMaskNoHollow(engine::RectTransform* target, engine::RectTransform* hint,
                                        bool clickThrough, engine::SceneObject* /*clickTarget*/, bool isHintCellArr,
                                        float scaleNum) {
    canClickThrough_ = clickThrough;
    Corners screen = GetRectTransformPosition(target, scaleNum);
    if (!isHintCellArr) clickRangeArr.clear();
    clickRangeArr.push_back(std::make_unique<Math::Rectangle>(screen.lb, screen.rt, PathOf(ObjectOf(target))));
    Corners own = GetScreenPosition();
    // The mesh is replaced even for a hint cell array, since one rectangle over the whole mask is
    // enough however many targets there are. Only the click areas above accumulate.
    positions_.clear();
    indices_.clear();
    MaskGeometry::AddRectangle(positions_, indices_, own.lb, own.rt);
    PlaceHint(hint, {ToLocal(screen.lb), ToLocal(screen.rt)});
    Refresh();
}

void FTUEMask::SetSceneObjectMask(engine::SceneObject* target, engine::RectTransform* hint, bool clickThrough,
                                  bool isHintCellArr, float scaleNum) {
    canClickThrough_ = clickThrough;
    // Without a target the corners are zero, so the click area and hole have no size.
    Corners bounds = target ? GUIRectWithObject(*target) : Corners{};
    CutHole(MaskGeometry::ScaleAboutCentre(bounds, scaleNum), PathOf(target), hint, isHintCellArr);
    Refresh();
}

void FTUEMask::SetDiamondMask(engine::RectTransform* target, engine::RectTransform* hint, bool clickThrough,
                              engine::SceneObject* /*clickTarget*/, float scaleNum) {
    canClickThrough_ = clickThrough;
    // The diamond is built in screen space and each point is converted separately, so hit test and
    // mesh describe the same shape. The bands dim everything outside the diamond's bounding box,
    // and the corner pieces fill what lies between that box and the diamond.
    MaskGeometry::DiamondPoints d = MaskGeometry::DiamondThrough(GetRectTransformPosition(target, scaleNum));
    clickRangeArr.clear();
    clickRangeArr.push_back(std::make_unique<Math::Diamond>(d.top, d.right, d.bottom, d.left, PathOf(ObjectOf(target))));
    MaskGeometry::DiamondPoints local{ToLocal(d.top), ToLocal(d.right), ToLocal(d.bottom), ToLocal(d.left)};
    Corners box = MaskGeometry::BoxOf(local);
    positions_.clear();
    indices_.clear();
    MaskGeometry::AddBands(positions_, indices_, GetScreenPosition(), box);
    MaskGeometry::AddDiamondCorners(positions_, indices_, local);
    PlaceHint(hint, box);
    Refresh();
}

// A callback may set the callbacks from inside itself (the owner re-arms or clears the
// mask): it runs from a local, and goes back to its slot only when nothing was set
// meanwhile. Moving it there and back allocates nothing.
void FTUEMask::Run(Callback& slot) {
    if (!slot) return;
    Callback running = std::move(slot);
    slot = nullptr;
    // An empty slot alone can't tell a callback that cleared itself from one that set nothing; the
    // counter can. If the callback calls SetCallback with empty functions, the count differs
    // afterwards and the old callback is not put back. While it runs its slot is empty, so a
    // nested Run of the same slot does nothing.
    uint64_t settings = callbackSettings_;
    running();
    if (settings == callbackSettings_ && !slot) slot = std::move(running);
}

void FTUEMask::SetCallback(Callback outside, Callback inside) {
    ++callbackSettings_;
    outsideCallback = std::move(outside);
    insideCallback = std::move(inside);
}

void FTUEMask::SetPointerDownCallback(Callback outside, Callback inside) {
    ++callbackSettings_;
    outsidePointerDownCallback = std::move(outside);
    insidePointerDownCallback = std::move(inside);
}

void FTUEMask::SetInsideCallback(Callback inside) {
    ++callbackSettings_;
    insideCallback = std::move(inside);
}

void FTUEMask::SetInsidePointerDownCallback(Callback inside) {
    ++callbackSettings_;
    insidePointerDownCallback = std::move(inside);
}

void FTUEMask::SetMaskVisible(bool visible) {
    IsMaskVisible = visible;
    SetVerticesDirty();
}

void FTUEMask::DisableMask() {
    IsMaskVisible = false;
    SetVerticesDirty();
    CanelAllInvoke();
    SetEnabled(false);
}

// Clearing the ids makes a repeated call harmless, so release, DisableMask and OnDisable can each
// call this without checking.
void FTUEMask::CanelAllInvoke() {
    for (engine::RoutineId id : pendingCalls_) engine::CancelInvoke(*this, id);
    pendingCalls_.clear();
}

// Returns the first matching area in the order added, or nullptr. The pointer belongs to
// clickRangeArr and dies when a later mask call clears that list.
const Math::Shape* FTUEMask::isClickInside(engine::Vector2 screen) const {
    for (const auto& area : clickRangeArr)
        if (area->Contains(screen)) return area.get();
    return nullptr;
}

// With a timeThreshold of 0.5, ONCE fires at 0.5 seconds and MULTIPLY at 0.5, 1.0, 1.5 and so on
// until cancelled. Any other status schedules nothing and leaves the id at 0, which is not
// recorded.
void FTUEMask::StartClick() {
    engine::RoutineId id = 0;
    if (longPressStatus == LongPressStatus::ONCE)
        id = engine::Invoke(*this, [this] { LongPress4Click(); }, timeThreshold);
    else if (longPressStatus == LongPressStatus::MULTIPLY)
        id = engine::InvokeRepeating(*this, [this] { LongPress4Click(); }, timeThreshold, timeThreshold);
    if (id) pendingCalls_.push_back(id);
}

// Clearing first means that without an event system the list is empty and nothing is forwarded,
// rather than hits of an earlier event being used again.
void FTUEMask::Raycast(const ui::PointerEventData& e) {
    results.clear();
    if (ui::EventSystem* events = ui::EventSystem::current()) events->RaycastAll(e, results);
}

// Strict descendants only: the mask's own object gives false, which is why callers compare against
// sceneObject() separately.
bool FTUEMask::IsBelowMask(const engine::SceneObject& o) const {
    for (const engine::Transform* t = o.transform().parent(); t; t = t->parent())
        if (t == &transform()) return true;
    return false;
}

template <class H>
void FTUEMask::PassOn(ui::PointerEventData& e, void (H::*fn)(ui::PointerEventData&)) {
    // The hint placed in the hole may lie on top: the walk starts after it.
    size_t first = 0;
    // The entry this stops at is passed over as well, normally the mask itself. For hits hint,
    // mask, button it stops at 1, and the walk below starts at 2 with the button. Unlike a click,
    // a press or release goes on to further hits until some hierarchy handles it.
    while (first < results.size() && results[first].sceneObject.Get() && IsBelowMask(*results[first].sceneObject.Get()))
        ++first;
    // By index, size read at every step: a handler may fill the shared list again.
    for (size_t i = first + 1; i < results.size(); ++i) {
        engine::SceneObject* o = results[i].sceneObject.Get();
        if (o == sceneObject()) return;
        // The hint placed in the hole is part of the mask: its hierarchy leads back here.
        if (o && !IsBelowMask(*o) && ui::ExecuteEvents::ExecuteHierarchy(o, e, fn)) return;
    }
}

void FTUEMask::OnPointerClick(ui::PointerEventData& e) {
    // With click-through off every click counts as outside, even one within an area, whereas
    // OnPointerDown then ignores the press altogether.
    if (!canClickThrough_ || !isClickInside(e.position)) {
        Run(outsideCallback);
        return;
    }
    // The callback runs before the raycast, so the click is forwarded according to the scene as
    // the callback left it, for instance after it has hidden or opened something.
    Run(insideCallback);
    Raycast(e);
    for (size_t i = 0; i < results.size(); ++i) {
        engine::SceneObject* o = results[i].sceneObject.Get();
        if (!o || o == sceneObject() || IsBelowMask(*o)) continue;
        // Only the first other hit is tried.
        ui::ExecuteEvents::ExecuteHierarchy(o, e, &ui::IPointerClickHandler::OnPointerClick);
        return;
    }
}

void FTUEMask::OnPointerDown(ui::PointerEventData& e) {
    if (!canClickThrough_) return;
    if (!isClickInside(e.position)) {
        Run(outsidePointerDownCallback);
        return;
    }
    Run(insidePointerDownCallback);
    StartClick();
    Raycast(e);
    PassOn(e, &ui::IPointerDownHandler::OnPointerDown);
}

void FTUEMask::OnPointerUp(ui::PointerEventData& e) {
    // Every release ends the long press, wherever it happens: a release outside the
    // areas would leave a repeating one running for ever.
    CanelAllInvoke();
    // The release has no callback of its own; it is only forwarded, and only when it ends inside
    // an area.
    if (!canClickThrough_ || !isClickInside(e.position)) return;
    Raycast(e);
    PassOn(e, &ui::IPointerUpHandler::OnPointerUp);
}

void FTUEMask::OnPopulateMesh(ui::VertexHelper& vh) {
    // Cleared before the early return, so a hidden mask leaves no earlier geometry behind.
    vh.Clear();
    if (!IsMaskVisible || positions_.empty() || indices_.empty()) return;
    const ui::Color32 c = ui::Color32::From(color);
    for (const auto& p : positions_) vh.AddVert(p, c, {0, 0});
    // Each three indices form one triangle; the bound drops an incomplete group at the end, so 7
    // indices would give 2 triangles.
    for (size_t i = 0; i + 2 < indices_.size(); i += 3) vh.AddTriangle(indices_[i], indices_[i + 1], indices_[i + 2]);
}

}  // namespace BX::FTUE
