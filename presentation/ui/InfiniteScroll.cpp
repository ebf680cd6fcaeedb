/*
 * Keeps a scroll list filled with just the cells near its view, however long the list is. The held
 * cells are the content's children in order: child i shows item itemTypeStart + i, and itemTypeEnd
 * is one past the last. The New and Delete methods change children and range together. Moves go
 * through MoveRecycling, after which UpdateItems adds or returns rows at both ends until nothing
 * changes. The refills start from an empty range and need the content and template source set
 * first. ScrollToCellRoutine makes the same moves frame by frame.
 */
#include "presentation/ui/InfiniteScroll.h"

#include <algorithm>
#include <cmath>

#include "foundation/debug/Debug.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/ui/RectTransformUtility.h"
#include "presentation/ui/detail/PoolReturn.h"

namespace BX::UI {
namespace {

using engine::RectTransform;
using engine::Vector2;

// A remainder that is not negative, as an endless list can reach negative indices: Mod(-1, 4) is
// 3, where -1 % 4 is -1.
int Mod(int a, int n) { return ((a % n) + n) % n; }

bool Playing() {
    engine::Engine* e = engine::Engine::TryCurrent();
    return e && e->application().isPlaying;
}

// The preferred size along the axis, or the rectangle's own when it prefers none.
float PreferredOrOwn(const RectTransform& cell, int axis) {
    const float preferred = ui::LayoutUtility::GetPreferredSize(cell, axis);
    if (preferred > 0) return preferred;
    const Vector2 size = cell.size();
    return axis == 0 ? size.x : size.y;
}

}  // namespace

// ---- the two forms ----

float InfiniteVerticalScroll::GetSize(const RectTransform& cell) {
    // Spacing is part of the size, so adding up rows gives the length they cover. A grid's fixed
    // cell size wins over what the cell prefers.
    const float spacing = contentSpacing();
    if (const ui::GridLayoutGroup* grid = gridLayout()) return spacing + grid->cellSize.y;
    return spacing + PreferredOrOwn(cell, 1);
}

float InfiniteHorizontalScroll::GetSize(const RectTransform& cell) {
    const float spacing = contentSpacing();
    if (const ui::GridLayoutGroup* grid = gridLayout()) return spacing + grid->cellSize.x;
    return spacing + PreferredOrOwn(cell, 0);
}

// ---- set-up worked out once ----

float InfiniteScroll::contentSpacing() {
    // A value of 0 or more counts as already worked out. Without content the 0 set below is kept
    // too, so the content has to be assigned before the first use.
    if (contentSpacing_ >= 0) return contentSpacing_;
    contentSpacing_ = 0;
    if (RectTransform* c = content.Get()) {
        if (auto* group = c->sceneObject()->GetComponent<ui::HorizontalOrVerticalLayoutGroup>())
            contentSpacing_ = group->spacing;
        gridLayout_ = c->sceneObject()->GetComponent<ui::GridLayoutGroup>();
        // The sign is dropped because GetDimension turns the axis around in the horizontal form.
        if (const ui::GridLayoutGroup* grid = gridLayout_.Get()) contentSpacing_ = std::fabs(GetDimension(grid->spacing));
    }
    return contentSpacing_;
}

int InfiniteScroll::contentConstraintCount() {
    if (contentConstraintCount_ >= 1) return contentConstraintCount_;
    contentConstraintCount_ = 1;
    RectTransform* c = content.Get();
    if (const auto* grid = c ? c->sceneObject()->GetComponent<ui::GridLayoutGroup>() : nullptr) {
        if (grid->constraint == ui::GridLayoutGroup::Constraint::Flexible)
            engine::Log::Warning("[InfiniteScroll] Flexible not supported yet");
        // At least 1, since Mod divides by this number.
        contentConstraintCount_ = std::max(1, grid->constraintCount);
    }
    return contentConstraintCount_;
}

void InfiniteScroll::SetObjectsToFill(std::optional<std::vector<std::any>> values) {
    if (values)
        dataSource = std::make_shared<InfiniteScrollArraySource>(std::move(*values));
    else
        dataSource = InfiniteScrollSendIndexSource::Instance();
}

InfiniteScrollDataSource& InfiniteScroll::Data() {
    return dataSource ? *dataSource : *InfiniteScrollSendIndexSource::Instance();
}

// ---- axis helpers ----

InfiniteScroll::Span InfiniteScroll::AxisSpan(const ui::Bounds& b) const {
    // Start is the larger value: a vertical range of y from -300 to 0 gives start 0 and end -300.
    const float a = GetDimension({b.min().x, b.min().y});
    const float z = GetDimension({b.max().x, b.max().y});
    return {std::max(a, z), std::min(a, z)};
}

float InfiniteScroll::AxisOf(Vector2 v) const { return directionSign_ == -1 ? v.y : v.x; }

void InfiniteScroll::SetAxis(Vector2& v, float value) const { (directionSign_ == -1 ? v.y : v.x) = value; }

float InfiniteScroll::ViewSizeOnAxis() const {
    const RectTransform* v = viewRect();
    if (!v) return 0;
    const engine::Rect r = ui::RectTransformUtility::LocalRect(*v);
    return directionSign_ == -1 ? r.height : r.width;
}

// ---- cells ----

engine::RectTransform* InfiniteScroll::TakeCell(int index) {
    RectTransform* c = content.Get();
    if (!c || !templateSource) {
        Debug::LogErrorFormat("[InfiniteScroll] {0}: no {1} for cell {2}", name(), c ? "template source" : "content",
                              index);
        return nullptr;
    }
    engine::SceneObject* object = templateSource->GetObject(index);
    if (!object || object->destroying()) return nullptr;  // the source logged why
    auto* rect = object->GetComponent<RectTransform>();
    if (!rect) {
        Debug::LogErrorFormat("[InfiniteScroll] {0}: the cell \"{1}\" has no rectangle", name(), object->name());
        templateSource->ReturnObject(object->transform());
        return nullptr;
    }
    object->transform().SetParent(&c->transform(), false);
    ++counters_.taken;
    if (heldBefore_.insert(object->GetInstanceID()).second)
        ++counters_.made;
    else
        ++counters_.reused;
    // The cell is filled before its layout is rebuilt, since callers measure it right after and
    // its data can change its preferred size.
    Data().ProvideData(object->transform(), index);
    ui::LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
    return rect;
}

void InfiniteScroll::ReturnCell(engine::Transform& cell) {
    Data().ReturnData(cell);
    // Noted before the cell is handed back, because that may move it to another parent and
    // LeaveParent needs the old one.
    const engine::Transform* parent = cell.parent();
    if (templateSource)
        templateSource->ReturnObject(cell);
    else
        PoolManager::Instance()->ReturnTransformToPool(&cell);
    ++counters_.returned;
    // So the held range and the content's children stay in step.
    detail::LeaveParent(cell, parent);
}

// Leaves itemTypeStart and itemTypeEnd alone, so callers reset them as well. Each ReturnCell must
// take its cell off the content, or the loop would not end.
void InfiniteScroll::ReturnAllCells() {
    RectTransform* c = content.Get();
    if (!c) return;
    while (c->transform().childCount() > 0) ReturnCell(*c->transform().GetChild(c->transform().childCount() - 1));
}

float InfiniteScroll::MeasureRow(engine::Transform& cell) {
    const auto* rect = cell.sceneObject()->GetComponent<RectTransform>();
    return rect ? GetSize(*rect) : 0;
}

// Moves the content without it counting as a scroll: the remembered positions go along, so neither
// the speed nor a running drag sees a jump.
void InfiniteScroll::Shift(Vector2 v) {
    RectTransform* c = content.Get();
    if (!c) return;
    c->SetAnchoredPosition(c->anchoredPosition() + v);
    prevPosition_ = prevPosition_ + v;
    contentStartPosition_ = contentStartPosition_ + v;
}

// With a row of 4, newObjectsPerFrame 2 gives 2, while 0 or 6 gives the whole 4.
int InfiniteScroll::StepCount(int rowLength) const {
    return newObjectsPerFrame >= 1 && newObjectsPerFrame < rowLength ? newObjectsPerFrame : rowLength;
}

// Returns the largest size among the cells added, or 0 when there are none, which ends the
// callers' loops. A negative totalCount means an endless list. With rows of 4 and items 0 to 5
// held, 2 cells are due.
float InfiniteScroll::NewItemAtEnd() {
    if (totalCount >= 0 && itemTypeEnd >= totalCount) return 0;
    const int n = contentConstraintCount();
    // A partly filled last row is completed first.
    const int count = StepCount(n - Mod(itemTypeEnd - itemTypeStart, n));
    float size = 0;
    for (int i = 0; i < count; ++i) {
        RectTransform* cell = TakeCell(itemTypeEnd);
        if (!cell) break;
        size = std::max(GetSize(*cell), size);
        ++itemTypeEnd;
        if (totalCount >= 0 && itemTypeEnd >= totalCount) break;
    }
    // The margin is raised to at least one and a half rows, 150 for rows of 100, so that a row
    // just added is not at once far enough out to be returned.
    threshold = std::max(threshold, size * 1.5f);
    if (reverseDirection && size > 0) Shift(GetVector(-size));
    return size;
}

float InfiniteScroll::NewItemAtStart() {
    if (totalCount >= 0 && itemTypeStart <= 0) return 0;
    const int n = contentConstraintCount();
    // Whole rows: a start inside a row first brings in the rest of that row.
    const int partial = Mod(itemTypeStart, n);
    // With rows of 4 and itemTypeStart 6, partial is 2, so items 5 and 4 come in; at 8 a whole row
    // does.
    const int count = StepCount(partial == 0 ? n : partial);
    float size = 0;
    for (int i = 0; i < count; ++i) {
        RectTransform* cell = TakeCell(itemTypeStart - 1);
        if (!cell) break;
        --itemTypeStart;
        // The first child has to be the lowest index, because RefreshCells and CellBounds count
        // children from itemTypeStart.
        cell->transform().SetSiblingIndex(0);
        size = std::max(GetSize(*cell), size);
        if (totalCount >= 0 && itemTypeStart <= 0) break;
    }
    threshold = std::max(threshold, size * 1.5f);
    if (!reverseDirection && size > 0) Shift(GetVector(size));
    return size;
}

float InfiniteScroll::DeleteItemAtStart() {
    // Gliding toward the end of a finite list: the start stays, so the spring back has
    // cells to show.
    if (Moving() && totalCount >= 0 && itemTypeEnd >= totalCount - 1) return 0;
    RectTransform* c = content.Get();
    if (!c || c->transform().childCount() == 0) return 0;
    const int n = contentConstraintCount();
    float size = 0;
    for (int i = 0; i < n && c->transform().childCount() > 0; ++i) {
        engine::Transform& first = *c->transform().GetChild(0);
        size = std::max(MeasureRow(first), size);
        ReturnCell(first);
        ++itemTypeStart;
    }
    // Without this the remaining cells would jump toward the start by the size of the removed row.
    if (!reverseDirection && size > 0) Shift(GetVector(-size));
    return size;
}

// The counterpart of DeleteItemAtStart, but the last row may be partly filled: with rows of 4 and
// itemTypeEnd 10, items 9 and 8 go and the loop stops at 8.
float InfiniteScroll::DeleteItemAtEnd() {
    const int n = contentConstraintCount();
    if (Moving() && totalCount >= 0 && itemTypeStart < n) return 0;
    RectTransform* c = content.Get();
    if (!c || c->transform().childCount() == 0) return 0;
    float size = 0;
    for (int i = 0; i < n && c->transform().childCount() > 0; ++i) {
        engine::Transform& last = *c->transform().GetChild(c->transform().childCount() - 1);
        size = std::max(MeasureRow(last), size);
        ReturnCell(last);
        --itemTypeEnd;
        if (Mod(itemTypeEnd, n) == 0) break;
    }
    if (reverseDirection && size > 0) Shift(GetVector(size));
    return size;
}

// Both forms in one: GetDimension turns the horizontal form's x into a value that, like
// the vertical form's y, is largest toward the start.
bool InfiniteScroll::UpdateItems(const ui::Bounds& viewBounds, const ui::Bounds& contentBounds) {
    const Span view = AxisSpan(viewBounds), cont = AxisSpan(contentBounds);
    float total = 0;
    // The bounds are not measured again within a pass, so total stands for what has changed so
    // far. With the view's end at -400, the content's end at -350 and rows of 100, one row brings
    // the reckoned end to -450 and the loop stops.
    if (view.end < cont.end) {
        float size = NewItemAtEnd();
        total += size;
        while (size > 0 && cont.end - total > view.end) {
            size = NewItemAtEnd();
            total += size;
        }
    } else if (view.end > cont.end + threshold && view.start < cont.start) {
        // Rows go only when the content also reaches past the view's start. With the view's end at
        // -400, the content's end at -600 and a threshold of 150, one row of 100 goes; the next
        // test, -400 > -350, fails.
        float size = DeleteItemAtEnd();
        total += size;
        while (size > 0 && view.end > cont.end + threshold + total) {
            size = DeleteItemAtEnd();
            total += size;
        }
    }
    if (view.start > cont.start) {
        float size = NewItemAtStart();
        total += size;
        while (size > 0 && cont.start + total < view.start) {
            size = NewItemAtStart();
            total += size;
        }
    } else if (view.start < cont.start - threshold && cont.end < view.end) {
        float size = DeleteItemAtStart();
        total += size;
        while (size > 0 && view.start < cont.start - threshold - total) {
            size = DeleteItemAtStart();
            total += size;
        }
    }
    return total > 0;
}

void InfiniteScroll::UpdateBoundsRecycling(bool recycle) {
    ui::ScrollRect::UpdateBounds();
    if (!recycle || !content.Get() || !Playing() || ViewSizeOnAxis() <= 0) return;
    // One pass judges both sides by the bounds it started from, so after a move longer
    // than the margin it only adds (the content cannot reach past the far side within the
    // pass) and a fast fling would keep every cell it ever took. Passes repeat until one
    // changes nothing; the threshold's margin keeps them from undoing each other.
    constexpr int kMaxPasses = 16;
    for (int pass = 0; pass < kMaxPasses && UpdateItems(viewBounds_, ContentBoundsInView()); ++pass) {
        RebuildContentLayout();
        ui::ScrollRect::UpdateBounds();
    }
}

// The frame update recycles only while the list glides. Placing the content through
// SetContentAnchoredPosition recycles by itself.
void InfiniteScroll::UpdateFrameBounds() { UpdateBoundsRecycling(!dragging_ && velocity_ != Vector2{}); }

void InfiniteScroll::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* c = content.Get();
    if (!c) return;
    const Vector2 now = c->anchoredPosition();
    if (!horizontal) position.x = now.x;
    if (!vertical) position.y = now.y;
    if (position == now) return;
    Vector2 across = position;  // the move off the axis goes at once
    SetAxis(across, AxisOf(now));
    c->SetAnchoredPosition(across);
    // Passed as a distance, not a target: recycling shifts the content on the way, so a fixed
    // target would no longer fit. With false the remembered positions stay, and the move still
    // counts as motion.
    MoveRecycling(AxisOf(position) - AxisOf(now), false);
    RefreshCellFade();
}

void InfiniteScroll::MoveRecycling(float distance, bool shift) {
    // Recycling a long move in one go takes every cell between the old place and the new
    // before it hands any back (the passes see the far side only once they have filled
    // the near one), so a long frame would make cells by the hundred. The move goes in
    // stretches no longer than the margin, each recycled, so the cells handed back on one
    // side are the ones taken on the other.
    const float stretch = threshold > 0 ? threshold : ViewSizeOnAxis();
    // With a stretch of 150 a distance of -400 goes as -150, -150 and -100. The body runs once
    // even for a distance of 0, so the cells are still brought up to date.
    do {
        const float piece = stretch > 0 && std::fabs(distance) > stretch ? std::copysign(stretch, distance) : distance;
        distance -= piece;
        Vector2 v{};
        SetAxis(v, piece);
        if (shift) {
            Shift(v);
        } else if (RectTransform* c = content.Get()) {
            c->SetAnchoredPosition(c->anchoredPosition() + v);
        }
        UpdateBoundsRecycling(true);
    } while (distance != 0 && content.Get());
}

void InfiniteScroll::RefreshCellFade() {
    RectTransform* c = content.Get();
    if (!c || directionSign_ != -1) return;
    const float contentY = c->anchoredPosition().y;
    for (engine::Transform* child : c->transform().children()) {
        auto* group = child->sceneObject()->GetComponent<engine::CanvasGroup>();
        const auto* rect = group ? child->sceneObject()->GetComponent<RectTransform>() : nullptr;
        if (!rect) continue;
        const float h = rect->size().y;
        // The cell's top edge, worked out from its pivot, with the content's position added. For h
        // 100 and top 30 the alpha is 0.7; at 0 or below, and from 100 up, it is 1.
        const float top = child->localPosition().y + h * (1 - rect->pivot().y) + contentY;
        group->SetAlpha(h > 0 && top > 0 && top < h ? std::fabs(h - top) / h : 1);
    }
}

// ---- fills ----

void InfiniteScroll::RefillCells(int offset) {
    RectTransform* c = content.Get();
    if (!Playing() || !templateSource || !c) return;
    StopMovement();
    // A reversed list counts its offset from the end: with totalCount 20 and offset 0 it starts at
    // 20 and fills backwards with 19, 18 and so on.
    if (reverseDirection) offset = totalCount - offset;
    itemTypeStart = itemTypeEnd = offset;
    if (totalCount >= 0 && Mod(offset, contentConstraintCount()) != 0)
        Debug::LogWarning("Grid will become strange since we can't fill items in the first line");
    ReturnAllCells();
    const float need = ViewSizeOnAxis();
    float filled = 0;
    while (need > 0 && filled < need) {
        const float size = reverseDirection ? NewItemAtStart() : NewItemAtEnd();
        if (size <= 0) break;
        filled += size;
    }
    Vector2 pos = c->anchoredPosition();
    SetAxis(pos, 0);
    c->SetAnchoredPosition(pos);
    RebuildContentLayout();
    ui::ScrollRect::UpdateBounds();
    RefreshCellFade();
}

void InfiniteScroll::RefillCellsFromEnd(int offset) {
    RectTransform* c = content.Get();
    if (!Playing() || !templateSource || !c) return;
    StopMovement();
    // Here the ordinary list counts from the end and the reversed one from the start, the opposite
    // of RefillCells.
    if (!reverseDirection) offset = totalCount - offset;
    itemTypeStart = itemTypeEnd = offset;
    if (totalCount >= 0 && Mod(offset, contentConstraintCount()) != 0)
        Debug::LogWarning("Grid will become strange since we can't fill items in the last line");
    ReturnAllCells();
    const float need = ViewSizeOnAxis();
    float filled = 0;
    while (need > 0 && filled < need) {
        const float size = reverseDirection ? NewItemAtEnd() : NewItemAtStart();
        if (size <= 0) break;
        filled += size;
    }
    // The last cell meets the view's end: the content moves on by what lies beyond.
    const float beyond = std::max(0.0f, filled - need);
    Vector2 pos = c->anchoredPosition();
    // This also replaces the shifts made while filling. Rows of 100 in a view of 450 fill 500, so
    // the content moves on by 50.
    SetAxis(pos, AxisOf(GetVector(reverseDirection ? -beyond : beyond)));
    c->SetAnchoredPosition(pos);
    RebuildContentLayout();
    ui::ScrollRect::UpdateBounds();
    RefreshCellFade();
}

void InfiniteScroll::RefreshCells() {
    RectTransform* c = content.Get();
    if (!Playing() || !c) return;
    // The start is kept and the end counted up again, so held cells get their data anew and those
    // past totalCount are returned.
    itemTypeEnd = itemTypeStart;
    engine::Transform& parent = c->transform();
    for (size_t i = 0; i < parent.childCount();) {
        engine::Transform& cell = *parent.GetChild(i);
        if (totalCount < 0 || itemTypeEnd < totalCount) {
            Data().ProvideData(cell, itemTypeEnd);
            ++itemTypeEnd;
            ++i;
        } else {
            ReturnCell(cell);  // the next cell takes its place
        }
    }
    RebuildContentLayout();
    ui::ScrollRect::UpdateBounds();
    const Span view = AxisSpan(viewBounds_), cont = AxisSpan(ContentBoundsInView());
    // What the held cells leave uncovered on the side cells are added to.
    const float gap = reverseDirection ? view.start - cont.start : (view.start - view.end) - (cont.start - cont.end);
    float filled = 0;
    while (filled < gap) {
        const float size = reverseDirection ? NewItemAtStart() : NewItemAtEnd();
        if (size <= 0) break;
        filled += size;
    }
    RebuildContentLayout();
    ui::ScrollRect::UpdateBounds();
}

void InfiniteScroll::ClearCells() {
    if (!Playing()) return;
    itemTypeStart = itemTypeEnd = 0;
    // With a count of 0 a refill from offset 0 adds nothing, so totalCount must be set again
    // before the list is refilled.
    totalCount = 0;
    ReturnAllCells();
}

// ---- scrolling to a cell ----

void InfiniteScroll::SrollToCell(int index, float speed, MovePosType movePosType) {
    if (speed <= 0 || (totalCount >= 0 && (index < 0 || index >= totalCount))) return;
    // Two scrolls at once would pull against each other. This ends any other coroutine started on
    // this component too.
    StopAllCoroutines();
    StartCoroutine(ScrollToCellRoutine(index, speed, movePosType));
}

ui::Bounds InfiniteScroll::CellBounds(int index) const {
    const RectTransform* c = content.Get();
    // The index must be one of the held items; the routine makes sure of this before it asks.
    const engine::Transform* cell = c ? c->transform().GetChild(static_cast<size_t>(index - itemTypeStart)) : nullptr;
    const auto* rect = cell ? cell->sceneObject()->GetComponent<RectTransform>() : nullptr;
    const RectTransform* view = viewRect();
    if (!rect || !view) return {};
    const ui::Corners corners = ui::RectTransformUtility::CornersIn(*rect, view->transform());
    ui::Bounds b(corners[0], {});
    for (const auto& p : corners) b.Encapsulate(p);
    return b;
}

bool InfiniteScroll::GapToward(bool end) const {
    const Span view = AxisSpan(viewBounds_), cont = AxisSpan(ContentBoundsInView());
    constexpr float kSlack = 0.01f;
    return end ? view.end < cont.end - kSlack : view.start > cont.start + kSlack;
}

void InfiniteScroll::MoveBy(float value) {
    // A positive value moves toward the end of the list. The true keeps the move out of the speed,
    // so the list does not glide on after it.
    MoveRecycling(AxisOf(GetVector(value)), true);
    RefreshCellFade();
}

engine::Routine InfiniteScroll::ScrollToCellRoutine(int index, float speed, MovePosType movePosType) {
    const MovePosType endAligned = directionSign_ == -1 ? MovePosType::Down : MovePosType::Right;
    for (;;) {
        co_yield nullptr;
        if (dragging_ || !content.Get()) continue;
        const float step = engine::Time::deltaTime() * speed;
        if (step <= 0) continue;  // a paused frame moves nothing
        // A target that is not held has no place to measure, so the list moves toward it step by
        // step and recycling brings it in.
        if (index < itemTypeStart || index >= itemTypeEnd) {
            const bool towardEnd = index >= itemTypeEnd;
            MoveBy(towardEnd ? step : -step);
            // Recycling could not cover the side it moves toward: no cell can come in.
            if (GapToward(towardEnd)) break;
            continue;
        }
        ui::ScrollRect::UpdateBounds();
        const Span view = AxisSpan(viewBounds_), cell = AxisSpan(CellBounds(index));
        // How far the content still has to move for the chosen edges to meet, positive toward the
        // end; a reversed list swaps the edges. A view start of 0 and a cell start of -100 give
        // 100: at a step of 60 the list moves 60, then the remaining 40, and stops.
        const float d = (movePosType == endAligned) != reverseDirection ? view.end - cell.end : view.start - cell.start;
        if (totalCount >= 0) {
            // Already as far as the list goes: the last (first) cell shows entirely.
            if (d > 0 && itemTypeEnd == totalCount && !reverseDirection &&
                AxisSpan(CellBounds(totalCount - 1)).end > view.end)
                break;
            if (d < 0 && itemTypeStart == 0 && reverseDirection && AxisSpan(CellBounds(0)).start < view.start) break;
        }
        if (step <= std::fabs(d)) {
            MoveBy(d > 0 ? step : -step);
        } else {
            MoveBy(d);
            break;
        }
    }
    // The remembered state is brought up to date so that the next frame does not take the scripted
    // move for speed.
    StopMovement();
    ui::ScrollRect::UpdateBounds();
    UpdatePrevData();
}

}  // namespace BX::UI
