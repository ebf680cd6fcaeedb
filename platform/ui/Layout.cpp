/*
 * Turns the sizes children ask for into rectangles, one axis at a time. Calculate walks the tree
 * bottom up and the groups store their totals; Control then walks top down, where fitters and
 * groups read sizes and write rectangles. Sizes pass between levels through Property, which asks a
 * rectangle's components; a nested group answers with its stored totals. The horizontal
 * calculation also gathers the child list that a group's three later steps reuse, so the steps
 * depend on the order ForceRebuildLayoutImmediate runs them in.
 */
#include "platform/ui/Layout.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/engine/Image.h"
#include "platform/engine/RichText.h"
#include "platform/engine/UI.h"
#include "platform/ui/TextLayout.h"

namespace ui {
namespace {

using engine::RectTransform;
using engine::Vector2;

float Axis(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }

// What one layout component says about one axis; values below 0 are unset.
struct Props {
    float min = -1, preferred = -1, flexible = -1;
    int priority = 0;
};

// Returns false for a disabled component or one with no say in layout. Each path that returns true
// writes all four fields, so Property can reuse one Props for its whole loop.
bool PropsOf(const engine::Component& c, int axis, Props& p) {
    if (!c.enabled()) return false;
    if (const auto* e = dynamic_cast<const LayoutElement*>(&c)) {
        p.min = axis == 0 ? e->minWidth : e->minHeight;
        p.preferred = axis == 0 ? e->preferredWidth : e->preferredHeight;
        p.flexible = axis == 0 ? e->flexibleWidth : e->flexibleHeight;
        p.priority = e->layoutPriority;
        return true;
    }
    if (const auto* g = dynamic_cast<const LayoutGroup*>(&c)) {
        // These totals date from the group's last calculation of this axis. Calculate visits
        // children first so that a parent never reads the previous rebuild's figures here.
        p = {g->totalMinSize(axis), g->totalPreferredSize(axis), g->totalFlexibleSize(axis), 0};
        return true;
    }
    if (const auto* t = dynamic_cast<const engine::Text*>(&c)) {
        p = {0, Axis(TextLayout::PreferredSize(*t), axis), -1, 0};
        return true;
    }
    if (const auto* t = dynamic_cast<const engine::RichText*>(&c)) {
        p = {0, Axis(TextLayout::PreferredSize(*t), axis), -1, 0};
        return true;
    }
    if (const auto* i = dynamic_cast<const engine::Image*>(&c)) {
        float pref = 0;
        const bool whole = i->type == engine::Image::Type::Simple || i->type == engine::Image::Type::Filled;
        if (i->sprite && whole && i->sprite->pixelsPerUnit() > 0)
            pref = Axis(i->sprite->nativeSize(), axis) * 100 / i->sprite->pixelsPerUnit();
        p = {0, pref, -1, 0};
        return true;
    }
    return false;
}

template <class Get>
float Property(const RectTransform& rect, int axis, Get get) {
    float value = 0;
    int best = INT_MIN;
    Props p;
    for (const auto& c : rect.sceneObject()->components()) {
        if (c->destroying() || !PropsOf(*c, axis, p) || p.priority < best) continue;
        const float v = get(p);
        // An unset value is skipped before best is raised, so a high priority alone hides nothing.
        // A LayoutElement at priority 1 with neither minimum nor preferred width leaves a text's
        // 80 in force; one that prefers 50 wins with 50, although 80 is larger.
        if (v < 0) continue;
        if (p.priority > best) {
            value = v;
            best = p.priority;
        } else if (v > value) {
            value = v;
        }
    }
    return value;
}

bool IgnoresLayout(const engine::SceneObject& o) {
    for (const auto& c : o.components())
        if (auto* e = dynamic_cast<const LayoutElement*>(c.get()); e && e->enabled() && e->ignoreLayout) return true;
    return false;
}

// Calls fn on every enabled T of the object, in component order.
template <class T, class F>
void ForEnabled(const engine::SceneObject& o, F&& fn) {
    for (const auto& c : o.components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && t->enabled() && !t->destroying()) fn(*t);
}

// Children before parents.
void Calculate(engine::Transform& t, int axis) {
    if (!t.sceneObject()->activeInHierarchy()) return;
    for (engine::Transform* child : t.children()) Calculate(*child, axis);
    ForEnabled<LayoutGroup>(*t.sceneObject(), [axis](LayoutGroup& g) {
        axis == 0 ? g.CalculateLayoutInputHorizontal() : g.CalculateLayoutInputVertical();
    });
}

// Parents before children; a fitter sizes its own rectangle before a group places the
// children in it.
void Control(engine::Transform& t, int axis) {
    if (!t.sceneObject()->activeInHierarchy()) return;
    ForEnabled<ContentSizeFitter>(*t.sceneObject(), [axis](ContentSizeFitter& f) { f.SetLayout(axis); });
    ForEnabled<LayoutGroup>(*t.sceneObject(),
                            [axis](LayoutGroup& g) { axis == 0 ? g.SetLayoutHorizontal() : g.SetLayoutVertical(); });
    // The groups above have sized these children by now, and a nested group divides the size its
    // rectangle has at this moment. Descending earlier would lay it out in the old size.
    for (engine::Transform* child : t.children()) Control(*child, axis);
}

}  // namespace

// ---- LayoutUtility ----

float LayoutUtility::GetMinSize(const RectTransform& rect, int axis) {
    return Property(rect, axis, [](const Props& p) { return p.min; });
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis) {
    return std::max(GetMinSize(rect, axis),
                    Property(rect, axis, [](const Props& p) { return std::max(p.min, p.preferred); }));
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis) {
    return Property(rect, axis, [](const Props& p) { return p.flexible; });
}

// ---- LayoutRebuilder ----

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& rect) {
    engine::Transform& root = rect.transform();
    // Widths are settled in the whole subtree before heights are calculated, because heights can
    // depend on them: a flexible grid counts its columns from its own width to find its rows.
    Calculate(root, 0);
    Control(root, 0);
    Calculate(root, 1);
    Control(root, 1);
}

// ---- LayoutGroup ----

void LayoutGroup::CalculateLayoutInputHorizontal() {
    // The list is refilled on each horizontal calculation. The vertical calculation and both
    // placements take it as it stands, so a child added or switched off after this point is
    // noticed only by the next rebuild.
    children_.clear();
    for (engine::Transform* child : transform().children()) {
        engine::SceneObject* o = child->sceneObject();
        if (!o->activeInHierarchy() || IgnoresLayout(*o)) continue;
        if (auto* r = o->GetComponent<RectTransform>()) children_.push_back(r);
    }
}

void LayoutGroup::SetLayoutInputForAxis(float min, float preferred, float flexible, int axis) {
    totalMin_[axis] = min;
    totalPreferred_[axis] = preferred;
    totalFlexible_[axis] = flexible;
}

float LayoutGroup::AlignmentOnAxis(int axis) const {
    // The anchor's number holds the column in its remainder by 3 and the row in its quotient:
    // MiddleRight, 5, gives 2 * 0.5 = 1 across and 1 * 0.5 = 0.5 down.
    const int a = static_cast<int>(childAlignment);
    return axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f;
}

float LayoutGroup::StartOffset(int axis, float requiredWithoutPadding) const {
    const float required = requiredWithoutPadding + (axis == 0 ? padding.horizontal() : padding.vertical());
    const RectTransform* r = rect();
    const float available = r ? Axis(r->size(), axis) : 0;
    // In a width of 300 with padding 10 left and 20 right, content of 100 leaves 170 free;
    // centred, it starts at 10 + 85 = 95. Content too large makes the difference negative, so a
    // centred or right-aligned block starts before the padding.
    return (axis == 0 ? padding.left : padding.top) + (available - required) * AlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos) {
    SetChildAlongAxis(child, axis, pos, Axis(child.sizeDelta(), axis));
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
    RectTransformUtility::SetInsetAndSizeFromParentEdge(child, axis == 0 ? RectEdge::Left : RectEdge::Top, pos, size);
}

// ---- HorizontalOrVerticalLayoutGroup ----

void HorizontalOrVerticalLayoutGroup::ChildSizes(RectTransform& child, int axis, bool control, bool forceExpand,
                                                 float& min, float& preferred, float& flexible) const {
    if (!control) {
        min = Axis(child.sizeDelta(), axis);
        preferred = min;
        flexible = 0;
    } else {
        min = LayoutUtility::GetMinSize(child, axis);
        preferred = LayoutUtility::GetPreferredSize(child, axis);
        flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    // This holds for uncontrolled children too: their cell takes a share of the surplus while the
    // child keeps its size and is aligned inside the cell.
    if (forceExpand) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    const float padding = static_cast<float>(axis == 0 ? this->padding.horizontal() : this->padding.vertical());
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float totalMin = padding, totalPreferred = padding, totalFlexible = 0;
    const bool alongOtherAxis = isVertical != (axis == 1);
    for (RectTransform* child : rectChildren()) {
        float min, preferred, flexible;
        ChildSizes(*child, axis, control, expand, min, preferred, flexible);
        if (alongOtherAxis) {
            totalMin = std::max(min + padding, totalMin);
            totalPreferred = std::max(preferred + padding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            totalMin += min + spacing;
            totalPreferred += preferred + spacing;
            totalFlexible += flexible;
        }
    }
    // The loop adds a gap after each child, so the last one is taken back: three children of 50
    // with spacing 10 and padding 20 give 20 + 3 * 60 - 10 = 190. Without children no gap was
    // added and the padding alone remains.
    if (!alongOtherAxis && !rectChildren().empty()) {
        totalMin -= spacing;
        totalPreferred -= spacing;
    }
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    const RectTransform* own = rect();
    if (!own) return;
    const float size = Axis(own->size(), axis);
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    const float alignment = AlignmentOnAxis(axis);
    const float padding = static_cast<float>(axis == 0 ? this->padding.horizontal() : this->padding.vertical());
    const bool alongOtherAxis = isVertical != (axis == 1);
    if (alongOtherAxis) {
        const float inner = size - padding;
        for (RectTransform* child : rectChildren()) {
            float min, preferred, flexible;
            ChildSizes(*child, axis, control, expand, min, preferred, flexible);
            // In a rectangle of 200 with padding 20, a child with minimum 30 and preferred size
            // 120 gets 120, or the full 180 once it is flexible. The inner std::max keeps the
            // upper bound from falling below the lower one, which std::clamp requires.
            const float required = std::clamp(inner, min, std::max(min, flexible > 0 ? size : preferred));
            const float start = StartOffset(axis, required);
            if (control) {
                SetChildAlongAxis(*child, axis, start, required);
            } else {
                const float offsetInCell = (required - Axis(child->sizeDelta(), axis)) * alignment;
                SetChildAlongAxis(*child, axis, start + offsetInCell);
            }
        }
        return;
    }
    float pos = static_cast<float>(axis == 0 ? this->padding.left : this->padding.top);
    float flexibleMultiplier = 0;
    // Only room beyond the total preferred size is surplus. Without flexible children it stays
    // empty and the row or column moves as one block to its alignment; otherwise flexible sizes
    // split it. StartOffset adds the padding itself, so the padding is subtracted from its
    // argument.
    const float surplus = size - totalPreferredSize(axis);
    if (surplus > 0) {
        if (totalFlexibleSize(axis) == 0)
            pos = StartOffset(axis, totalPreferredSize(axis) - padding);
        else if (totalFlexibleSize(axis) > 0)
            flexibleMultiplier = surplus / totalFlexibleSize(axis);
    }
    // One fraction takes all children from minimum (0) to preferred (1). Two children with minimum
    // 50 and preferred size 100 get 0.5 in a rectangle of 150, so 75 each; in one of 80 they stay
    // at 50 and run over its end. Equal totals would divide by zero and need no growth.
    float minMaxLerp = 0;
    if (totalMinSize(axis) != totalPreferredSize(axis))
        minMaxLerp = std::clamp((size - totalMinSize(axis)) / (totalPreferredSize(axis) - totalMinSize(axis)), 0.0f, 1.0f);
    for (RectTransform* child : rectChildren()) {
        float min, preferred, flexible;
        ChildSizes(*child, axis, control, expand, min, preferred, flexible);
        // For two children preferring 100 with flexible sizes 1 and 2 in a rectangle of 260, the
        // multiplier is 60 / 3 = 20, which gives 120 and 140.
        const float childSize = min + (preferred - min) * minMaxLerp + flexible * flexibleMultiplier;
        if (control) {
            SetChildAlongAxis(*child, axis, pos, childSize);
        } else {
            const float offsetInCell = (childSize - Axis(child->sizeDelta(), axis)) * alignment;
            SetChildAlongAxis(*child, axis, pos + offsetInCell);
        }
        pos += childSize + spacing;
    }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
    // The base call comes first because it fills the child list that CalcAlongAxis goes through.
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, false);
}

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, true);
}

// ---- GridLayoutGroup ----

namespace {
int CeilCount(float v) { return static_cast<int>(std::ceil(v)); }
}  // namespace

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    const int count = static_cast<int>(rectChildren().size());
    const int fixed = std::max(1, constraintCount);
    int minColumns, preferredColumns;
    if (constraint == Constraint::FixedColumnCount) {
        minColumns = preferredColumns = fixed;
    } else if (constraint == Constraint::FixedRowCount) {
        // Subtracting 0.001 keeps float error from rounding a whole quotient up: 6 children in 3
        // rows give 2 columns, 7 give 3.
        minColumns = preferredColumns = CeilCount(count / static_cast<float>(fixed) - 0.001f);
    } else {
        minColumns = 1;
        preferredColumns = CeilCount(std::sqrt(static_cast<float>(count)));
    }
    const float step = cellSize.x + spacing.x;
    SetLayoutInputForAxis(padding.horizontal() + step * minColumns - spacing.x,
                          padding.horizontal() + step * preferredColumns - spacing.x, -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    const int count = static_cast<int>(rectChildren().size());
    const int fixed = std::max(1, constraintCount);
    int minRows;
    if (constraint == Constraint::FixedColumnCount) {
        minRows = CeilCount(count / static_cast<float>(fixed) - 0.001f);
    } else if (constraint == Constraint::FixedRowCount) {
        minRows = fixed;
    } else {
        const RectTransform* own = rect();
        const float width = own ? own->size().x : 0;
        const int cellsX = std::max(
            1, static_cast<int>(std::floor((width - padding.horizontal() + spacing.x + 0.001f) / (cellSize.x + spacing.x))));
        minRows = CeilCount(count / static_cast<float>(cellsX));
    }
    const float space = padding.vertical() + (cellSize.y + spacing.y) * minRows - spacing.y;
    SetLayoutInputForAxis(space, space, -1, 1);
}

void GridLayoutGroup::SetLayoutHorizontal() { SetCellsAlongAxis(0); }

void GridLayoutGroup::SetLayoutVertical() { SetCellsAlongAxis(1); }

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
    const RectTransform* own = rect();
    if (!own) return;
    if (axis == 0) {
        // Sizes only on the horizontal pass; the vertical one places them.
        for (RectTransform* child : rectChildren()) {
            // With both anchors on the parent's top left corner, sizeDelta is the cell's size
            // itself. It is needed already in this pass, since groups inside the cells read their
            // width right after it.
            child->SetAnchorMin({0, 1});
            child->SetAnchorMax({0, 1});
            child->SetSizeDelta(cellSize);
        }
        return;
    }
    const float width = own->size().x, height = own->size().y;
    const int count = static_cast<int>(rectChildren().size());
    const int fixed = std::max(1, constraintCount);
    int cellsX = 1, cellsY = 1;
    if (constraint == Constraint::FixedColumnCount) {
        cellsX = fixed;
        if (count > cellsX) cellsY = count / cellsX + (count % cellsX > 0 ? 1 : 0);
    } else if (constraint == Constraint::FixedRowCount) {
        cellsY = fixed;
        if (count > cellsY) cellsX = count / cellsY + (count % cellsY > 0 ? 1 : 0);
    } else {
        auto fit = [](float room, float cell, float gap) {
            // The last cell needs no gap, so one gap is added to the room: 320 with cells of 100
            // and gaps of 10 gives 330 / 110 = 3. The 0.001 protects such an exact fit from float
            // error. A step of 0 or less gives no usable divisor, so the count is unlimited here
            // and clamped to the children below.
            return cell + gap <= 0 ? INT_MAX : std::max(1, static_cast<int>(std::floor((room + gap + 0.001f) / (cell + gap))));
        };
        cellsX = fit(width - padding.horizontal(), cellSize.x, spacing.x);
        cellsY = fit(height - padding.vertical(), cellSize.y, spacing.y);
    }
    // The corner's number holds right in its lowest bit and lower in the next: LowerLeft, 2, gives
    // 0 and 1.
    const int cornerX = static_cast<int>(startCorner) % 2;
    const int cornerY = static_cast<int>(startCorner) / 2;
    int perMainAxis, actualX, actualY;
    const int atLeastOne = std::max(1, count);
    if (startAxis == Axis::Horizontal) {
        perMainAxis = cellsX;
        // These count the columns and rows in use, so that alignment moves the occupied block and
        // not all the cells that would fit. Five children with room for 3 by 4 use 3 by 2. An
        // empty grid counts as one cell.
        actualX = std::clamp(cellsX, 1, atLeastOne);
        actualY = std::clamp(cellsY, 1, std::max(1, CeilCount(count / static_cast<float>(perMainAxis))));
    } else {
        perMainAxis = cellsY;
        actualY = std::clamp(cellsY, 1, atLeastOne);
        actualX = std::clamp(cellsX, 1, std::max(1, CeilCount(count / static_cast<float>(perMainAxis))));
    }
    const Vector2 required{actualX * cellSize.x + (actualX - 1) * spacing.x, actualY * cellSize.y + (actualY - 1) * spacing.y};
    const Vector2 start{StartOffset(0, required.x), StartOffset(1, required.y)};
    for (int i = 0; i < count; ++i) {
        int x, y;
        if (startAxis == Axis::Horizontal) {
            x = i % perMainAxis;
            y = i / perMainAxis;
        } else {
            x = i / perMainAxis;
            y = i % perMainAxis;
        }
        // Mirroring turns the fill order inside the same block: with 3 columns the child at index
        // 3 has x 0 in row 1, and UpperRight turns that into x 2.
        if (cornerX == 1) x = actualX - 1 - x;
        if (cornerY == 1) y = actualY - 1 - y;
        RectTransform& child = *rectChildren()[i];
        SetChildAlongAxis(child, 0, start.x + (cellSize.x + spacing.x) * x, cellSize.x);
        SetChildAlongAxis(child, 1, start.y + (cellSize.y + spacing.y) * y, cellSize.y);
    }
}

// ---- ContentSizeFitter ----

void ContentSizeFitter::SetLayout(int axis) {
    const FitMode fit = axis == 0 ? horizontalFit : verticalFit;
    auto* r = sceneObject()->GetComponent<RectTransform>();
    if (fit == FitMode::Unconstrained || !r) return;
    // A layout group on the same object counts here with the totals Calculate has just stored, so
    // the rectangle wraps that group's children.
    const float size = fit == FitMode::MinSize ? LayoutUtility::GetMinSize(*r, axis) : LayoutUtility::GetPreferredSize(*r, axis);
    RectTransformUtility::SetSizeWithCurrentAnchors(*r, axis == 0 ? RectAxis::Horizontal : RectAxis::Vertical, size);
}

}  // namespace ui
