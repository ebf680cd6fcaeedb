#include "tutorial/mask/FTUEMask.h"

#include <algorithm>
#include <cmath>

#include "foundation/extensions/BXTransformExtension.h"
#include "platform/engine/Invoke.h"

namespace BX::FTUE {
namespace {

using MaskGeometry::Corners;

IMaskUi* s_ui = nullptr;

std::string PathOf(engine::SceneObject* o) { return o ? BXTransformExtension::GetPath(&o->transform()) : std::string(); }

uint8_t Channel(float c) { return static_cast<uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

void FTUEMask::SetUi(IMaskUi* ui) { s_ui = ui; }

IMaskUi& FTUEMask::Ui() {
    static FlatMaskUi flat;
    return s_ui ? *s_ui : flat;
}

void FTUEMask::Awake() {
    pendingCalls_.reserve(4);
    results.reserve(16);
}

void FTUEMask::OnDisable() { CanelAllInvoke(); }

engine::Vector2 FTUEMask::ToLocal(engine::Vector2 screen) {
    engine::RectTransform* own = sceneObject()->GetComponent<engine::RectTransform>();
    return own ? Ui().ScreenToLocal(*own, screen) : screen;
}

Corners FTUEMask::GetRectTransformPosition(engine::RectTransform* target, float scaleNum) {
    if (!target) return {};
    std::optional<Corners> c = Ui().ScreenCorners(*target);
    if (!c) return {};
    return MaskGeometry::ScaleAboutCentre(*c, scaleNum);
}

Corners FTUEMask::GetScreenPosition() {
    engine::RectTransform* own = sceneObject()->GetComponent<engine::RectTransform>();
    Corners r = own ? LocalRectOf(*own) : Corners{};
    return MaskGeometry::OwnArea(r.lb, r.rt);
}

Corners FTUEMask::GUIRectWithObject(engine::SceneObject& target) {
    meshScratch_.clear();
    projectedScratch_.clear();
    Ui().CollectMeshes(target, meshScratch_);
    for (const MaskMeshBounds& m : meshScratch_) {
        engine::SceneObject* carrier = m.carrier.Get();
        // A mesh component without mesh data has no bounds to frame.
        if (!carrier || !m.localBounds) continue;
        engine::Transform& t = carrier->transform();
        projectedScratch_.push_back({Ui().WorldToScreen(t.TransformPoint(m.localBounds->first)),
                                     Ui().WorldToScreen(t.TransformPoint(m.localBounds->second))});
    }
    return MaskGeometry::FoldProjectedBounds(projectedScratch_);
}

void FTUEMask::PlaceHint(engine::RectTransform* hint, Corners local) {
    if (!hint) return;
    hint->transform().SetParent(&transform(), false);
    hint->SetSizeDelta(local.rt - local.lb);
    hint->SetAnchoredPosition((local.lb + local.rt) * 0.5f);
}

void FTUEMask::Refresh() {
    SetEnabled(true);
    meshDirty_ = true;
}

void FTUEMask::CutHole(Corners screen, std::string targetPath, engine::RectTransform* hint, bool isHintCellArr) {
    if (!isHintCellArr) clickRangeArr.clear();
    clickRangeArr.push_back(std::make_unique<Math::Rectangle>(screen.lb, screen.rt, std::move(targetPath)));
    Corners hole{ToLocal(screen.lb), ToLocal(screen.rt)};
    Corners own = GetScreenPosition();
    if (!isHintCellArr) {
        positions_.clear();
        indices_.clear();
    }
    MaskGeometry::AddBands(positions_, indices_, own, hole);
    PlaceHint(hint, hole);
}

void FTUEMask::SetRectangleMask(engine::RectTransform* target, engine::RectTransform* hint, bool clickThrough,
                                engine::SceneObject* /*clickTarget*/, bool isHintCellArr, float scaleNum) {
    // The hint is placed while inactive, then given back its own flag.
    bool hintWasActive = hint && hint->sceneObject()->activeSelf();
    if (hint) hint->sceneObject()->SetActive(false);
    canClickThrough_ = clickThrough;
    Corners screen = GetRectTransformPosition(target, scaleNum);
    CutHole(screen, PathOf(target ? target->sceneObject() : nullptr), hint, isHintCellArr);
    if (hint) hint->sceneObject()->SetActive(hintWasActive);
    Refresh();
}

void FTUEMask::SetRectangleMaskNoHollow(engine::RectTransform* target, engine::RectTransform* hint,
                                        bool clickThrough, engine::SceneObject* /*clickTarget*/, bool isHintCellArr,
                                        float scaleNum) {
    canClickThrough_ = clickThrough;
    Corners screen = GetRectTransformPosition(target, scaleNum);
    if (!isHintCellArr) clickRangeArr.clear();
    clickRangeArr.push_back(
        std::make_unique<Math::Rectangle>(screen.lb, screen.rt, PathOf(target ? target->sceneObject() : nullptr)));
    Corners own = GetScreenPosition();
    positions_.clear();
    indices_.clear();
    MaskGeometry::AddRectangle(positions_, indices_, own.lb, own.rt);
    PlaceHint(hint, {ToLocal(screen.lb), ToLocal(screen.rt)});
    Refresh();
}

void FTUEMask::SetSceneObjectMask(engine::SceneObject* target, engine::RectTransform* hint, bool clickThrough,
                                  bool isHintCellArr, float scaleNum) {
    canClickThrough_ = clickThrough;
    Corners bounds = target ? GUIRectWithObject(*target) : Corners{};
    CutHole(MaskGeometry::ScaleAboutCentre(bounds, scaleNum), PathOf(target), hint, isHintCellArr);
    Refresh();
}

void FTUEMask::SetDiamondMask(engine::RectTransform* target, engine::RectTransform* hint, bool clickThrough,
                              engine::SceneObject* /*clickTarget*/, float scaleNum) {
    canClickThrough_ = clickThrough;
    Corners screen = GetRectTransformPosition(target, scaleNum);
    MaskGeometry::DiamondPoints d = MaskGeometry::DiamondThrough(screen);
    clickRangeArr.clear();
    clickRangeArr.push_back(std::make_unique<Math::Diamond>(d.top, d.right, d.bottom, d.left,
                                                            PathOf(target ? target->sceneObject() : nullptr)));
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

void FTUEMask::SetMaskVisible(bool visible) {
    IsMaskVisible = visible;
    meshDirty_ = true;
}

void FTUEMask::DisableMask() {
    IsMaskVisible = false;
    meshDirty_ = true;
    CanelAllInvoke();
    SetEnabled(false);
}

void FTUEMask::CanelAllInvoke() {
    for (engine::RoutineId id : pendingCalls_) engine::CancelInvoke(*this, id);
    pendingCalls_.clear();
}

const Math::Shape* FTUEMask::isClickInside(engine::Vector2 screen) const {
    for (const auto& area : clickRangeArr)
        if (area->Contains(screen)) return area.get();
    return nullptr;
}

void FTUEMask::StartClick() {
    engine::RoutineId id = 0;
    if (longPressStatus == LongPressStatus::ONCE)
        id = engine::Invoke(*this, [this] { LongPress4Click(); }, timeThreshold);
    else if (longPressStatus == LongPressStatus::MULTIPLY)
        id = engine::InvokeRepeating(*this, [this] { LongPress4Click(); }, timeThreshold, timeThreshold);
    if (id) pendingCalls_.push_back(id);
}

void FTUEMask::PassOn(MaskPointerEventKind kind, const MaskPointerEvent& e) {
    // By index, size read at every step: a handler may fill the shared list again.
    for (size_t i = 1; i < results.size(); ++i) {
        engine::SceneObject* o = results[i].object.Get();
        if (o == sceneObject()) return;
        if (o && Ui().ExecuteHierarchy(*o, kind, e)) return;
    }
}

void FTUEMask::OnPointerClick(const MaskPointerEvent& e) {
    if (!canClickThrough_ || !isClickInside(e.position)) {
        Run(outsideCallback);
        return;
    }
    Run(insideCallback);
    results.clear();
    Ui().RaycastAll(e, results);
    for (size_t i = 0; i < results.size(); ++i) {
        engine::SceneObject* o = results[i].object.Get();
        if (!o || o == sceneObject()) continue;
        Ui().ExecuteHierarchy(*o, MaskPointerEventKind::Click, e);  // only the first other hit
        return;
    }
}

void FTUEMask::OnPointerDown(const MaskPointerEvent& e) {
    if (!canClickThrough_) return;
    if (!isClickInside(e.position)) {
        Run(outsidePointerDownCallback);
        return;
    }
    Run(insidePointerDownCallback);
    StartClick();
    results.clear();
    Ui().RaycastAll(e, results);
    PassOn(MaskPointerEventKind::Down, e);
}

void FTUEMask::OnPointerUp(const MaskPointerEvent& e) {
    // Every release ends the long press, wherever it happens: a release outside the
    // areas would leave a repeating one running for ever.
    CanelAllInvoke();
    if (!canClickThrough_ || !isClickInside(e.position)) return;
    results.clear();
    Ui().RaycastAll(e, results);
    PassOn(MaskPointerEventKind::Up, e);
}

void FTUEMask::FillMesh(MaskMesh& out) {
    meshDirty_ = false;
    out.vertices.clear();
    out.triangles.clear();
    if (!IsMaskVisible || positions_.empty() || indices_.empty()) return;
    MaskVertex v;
    v.r = Channel(color.r);
    v.g = Channel(color.g);
    v.b = Channel(color.b);
    v.a = Channel(color.a);
    for (const auto& p : positions_) {
        v.position = p;
        out.vertices.push_back(v);
    }
    for (size_t i = 0; i + 2 < indices_.size(); i += 3)
        out.triangles.insert(out.triangles.end(), {indices_[i], indices_[i + 1], indices_[i + 2]});
}

}  // namespace BX::FTUE
