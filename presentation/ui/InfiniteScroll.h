#pragma once
// BX::UI::InfiniteScroll: a scroll view (ui::ScrollRect: drag, inertia, elastic edges,
// wheel) whose content holds only the cells for a contiguous run of data indices, those
// in view plus a margin. Cells come from a template source and get their data from a
// data source (InfiniteScrollSources.h); InfiniteVerticalScroll and
// InfiniteHorizontalScroll are the two forms.
//
// The held cells are the content's children, in index order: itemTypeStart ..
// itemTypeEnd - 1. A grid content (GridLayoutGroup) holds n cells per row, and rows are
// added and removed whole. Along the scroll axis the list reads positions with
// GetDimension (vertical: y; horizontal: -x), so the start of the data is where that
// value is largest (the top, the left) and the end where it is smallest.
//
// Recycling, with the content's bounds before any change (not grown to the view) and one
// running total t of the sizes added or removed, shared by both sides:
//   end side    a gap at the end: add at the end while the gap is not covered; else,
//               when more than `threshold` lies beyond the view's end and the content
//               also reaches past the view's start, remove at the end while that holds;
//   start side  the same at the start.
// Adding a row takes cells (template source, then ProvideData, then the cell's layout
// is rebuilt so it can be measured); `threshold` grows to 1.5 x the row's size. Adding at
// the start (or at the end with reverseDirection) shifts the content, the drag's start
// position and the last frame's position by the row's size, so the cells already shown
// stay in place; removing shifts them back. While the content moves (a drag, or any
// velocity) nothing is removed from the start of a finite list whose end is held, nor
// from its end while its first row is held. A negative totalCount is an endless list.
//
// The list recycles whenever the content position is set (drags, glides, springs, the
// wheel), in each frame's motion step while it glides, and as SrollToCell moves. After
// every change of position the vertical form fades each cell that has a canvas group as
// it slides past the content's origin: alpha |h - top| / h while 0 < top < h, with top
// the cell's top edge plus the content's y.
//
// Mended, against the behaviour this list was written from:
//   - a take that gives no cell (no template, a failed pool take, an object without a
//     rectangle) stops that add with a logged error: no null cell is ever held;
//   - the horizontal form measures a cell's width when it prefers none (as the vertical
//     form does its height);
//   - SrollToCell recycles as it moves, so an endless list that never springs reaches
//     its cell, and it stops when no progress is possible (the list cannot add cells on
//     the side it moves toward);
//   - the start of a grid list is filled by whole rows: a start that is not at a row's
//     beginning first completes its partial row, so index 0 is always reachable;
//   - a view of zero size along the axis recycles nothing, a frame of zero time does not
//     move a SrollToCell, and a cell of zero height keeps full alpha;
//   - RefreshCells keeps the cells of an endless list (the count test handed them back);
//   - only the vertical form fades cells: the fade reads the y axis;
//   - a recycling pass that changed something is followed by another on the new bounds,
//     so a move of more than the view and its margin in one step (a fast fling, a quick
//     SrollToCell) trims the far side too instead of keeping every cell it took.
// Scroll bars are not part of this UI layer. Main thread only.
#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "platform/engine/RectTransform.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScrollRect.h"
#include "presentation/ui/InfiniteScrollSources.h"

namespace BX::UI {

class InfiniteScroll : public ui::ScrollRect {
public:
    // Where a cell scrolled to ends up.
    enum class MovePosType : int { None = 0, Left = 1, Right = 2, Top = 3, Down = 4 };

    // Takes and returns of cells over the list's life: made counts the takes of a cell
    // object this list had not held before, reused the takes of one it had handed back.
    struct CellCounters {
        int64_t taken = 0;
        int64_t returned = 0;
        int64_t made = 0;
        int64_t reused = 0;
    };

    std::shared_ptr<InfiniteScrollTemplateSource> templateSource;
    int totalCount = 0;           // negative: endless
    int newObjectsPerFrame = -1;  // most cells one add step makes; below 1: a whole row
    std::shared_ptr<InfiniteScrollDataSource> dataSource = InfiniteScrollSendIndexSource::Instance();
    float threshold = 100;
    bool reverseDirection = false;
    int itemTypeStart = 0;
    int itemTypeEnd = 0;

    // -1 vertical, 1 horizontal.
    int directionSign() const { return directionSign_; }
    // None: the shared index source; values: a new array source over them.
    void SetObjectsToFill(std::optional<std::vector<std::any>> values);

    // Shows the list from data index `offset` at its start.
    void RefillCells(int offset = 0);
    // Shows the list so that it ends `offset` items before the last.
    void RefillCellsFromEnd(int offset = 0);
    // Gives the held cells their data again from itemTypeStart on.
    void RefreshCells();
    // Hands every cell back; the list becomes empty (totalCount 0).
    void ClearCells();
    // Scrolls at `speed` units per second of game time until the cell of `index` is
    // held and placed as `movePosType` says. Nothing for a speed of 0 or less or, in a
    // finite list, an index outside it.
    void SrollToCell(int index, float speed, MovePosType movePosType = MovePosType::None);

    const CellCounters& counters() const { return counters_; }
    // Spacing between cells along the axis and cells per row, worked out once.
    float contentSpacing();
    int contentConstraintCount();

protected:
    explicit InfiniteScroll(int directionSign) : directionSign_(directionSign) {}

    // The size of a cell along the axis, spacing included.
    virtual float GetSize(const engine::RectTransform& cell) = 0;
    // A position along the axis (larger toward the start of the data).
    virtual float GetDimension(engine::Vector2 v) const = 0;
    // The content shift that moves it `value` along the axis toward the end.
    virtual engine::Vector2 GetVector(float value) const = 0;

    void SetContentAnchoredPosition(engine::Vector2 position) override;
    void UpdateFrameBounds() override;

    // The grid of the content, once the spacing is known.
    ui::GridLayoutGroup* gridLayout() const { return gridLayout_.Get(); }

private:
    // A box's extent along the axis: `start` its edge toward index 0, `end` the other.
    struct Span {
        float start, end;
    };
    Span AxisSpan(const ui::Bounds& b) const;
    float ViewSizeOnAxis() const;
    float AxisOf(engine::Vector2 v) const;
    void SetAxis(engine::Vector2& v, float value) const;

    void UpdateBoundsRecycling(bool recycle);
    bool UpdateItems(const ui::Bounds& view, const ui::Bounds& content);
    float NewItemAtEnd();
    float NewItemAtStart();
    float DeleteItemAtStart();
    float DeleteItemAtEnd();
    int StepCount(int rowLength) const;
    bool Moving() const { return dragging_ || velocity_ != engine::Vector2{}; }

    engine::RectTransform* TakeCell(int index);
    void ReturnCell(engine::Transform& cell);
    void ReturnAllCells();
    float MeasureRow(engine::Transform& cell);
    // Moves the content and the positions the drag and the motion keep.
    void Shift(engine::Vector2 v);
    // Moves the content `distance` along the axis (in its own space), recycling on the
    // way; `shift` moves the drag's start and last position with it.
    void MoveRecycling(float distance, bool shift);
    void RefreshCellFade();
    InfiniteScrollDataSource& Data();

    engine::Routine ScrollToCellRoutine(int index, float speed, MovePosType movePosType);
    // One SrollToCell move: shifts, recycles, fades.
    void MoveBy(float value);
    ui::Bounds CellBounds(int index) const;
    bool GapToward(bool end) const;

    int directionSign_;
    float contentSpacing_ = -1;  // not yet worked out
    int contentConstraintCount_ = 0;
    engine::Handle<ui::GridLayoutGroup> gridLayout_;
    CellCounters counters_;
    std::unordered_set<int> heldBefore_;  // instance ids of cell objects this list has taken
};

class InfiniteVerticalScroll : public InfiniteScroll {
public:
    InfiniteVerticalScroll() : InfiniteScroll(-1) {}

protected:
    float GetSize(const engine::RectTransform& cell) override;
    float GetDimension(engine::Vector2 v) const override { return v.y; }
    engine::Vector2 GetVector(float value) const override { return {0, value}; }
};

class InfiniteHorizontalScroll : public InfiniteScroll {
public:
    InfiniteHorizontalScroll() : InfiniteScroll(1) {}

protected:
    float GetSize(const engine::RectTransform& cell) override;
    float GetDimension(engine::Vector2 v) const override { return -v.x; }
    engine::Vector2 GetVector(float value) const override { return {-value, 0}; }
};

}  // namespace BX::UI
