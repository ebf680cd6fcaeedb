#pragma once
// Automatic layout: layout groups place and size their child rectangles from the
// children's minimum, preferred and flexible sizes, and content size fitters size their
// own rectangle to its content. A rebuild runs, for the whole subtree: the horizontal
// sizes bottom up (children before their parents), the horizontal placement top down
// (fitters before groups, parents before children), then the same for the vertical axis.
// Every root canvas rebuilds the layouts under it once per frame (Canvas.h);
// LayoutRebuilder::ForceRebuildLayoutImmediate does it at once for one subtree.
//
// A rectangle's sizes (LayoutUtility) come from its layout components: a LayoutElement
// (priority 1 by default), a layout group, a text or rich text (TextLayout.h), an image
// (its sprite's native size at 100 reference pixels per unit; sliced and tiled images
// 0). Of the components with the highest priority that set a value (a negative value is
// unset) the largest counts; none gives 0 (flexible: 0). The preferred size is at least
// the minimum. Inactive children and children whose LayoutElement ignores layout take no
// part. A child is placed by anchoring it to its parent's left and top edges. Main
// thread only.
#include <vector>

#include "platform/engine/RectTransform.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/RectTransformUtility.h"

namespace ui {

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
};

// Where the children sit inside the padded rectangle when they do not fill it.
enum class TextAnchor : int {
    UpperLeft = 0, UpperCenter = 1, UpperRight = 2,
    MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5,
    LowerLeft = 6, LowerCenter = 7, LowerRight = 8,
};

class LayoutElement : public engine::Component {
public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
    int layoutPriority = 1;
};

class LayoutGroup : public engine::Component {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // The sizes it computed for itself in the last rebuild, by axis (0 x, 1 y).
    float totalMinSize(int axis) const { return totalMin_[axis]; }
    float totalPreferredSize(int axis) const { return totalPreferred_[axis]; }
    float totalFlexibleSize(int axis) const { return totalFlexible_[axis]; }

    // The rebuild's steps (LayoutRebuilder calls them).
    virtual void CalculateLayoutInputHorizontal();
    virtual void CalculateLayoutInputVertical() = 0;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;

protected:
    engine::RectTransform* rect() const { return sceneObject()->GetComponent<engine::RectTransform>(); }
    const std::vector<engine::RectTransform*>& rectChildren() const { return children_; }
    void SetLayoutInputForAxis(float min, float preferred, float flexible, int axis);
    float AlignmentOnAxis(int axis) const;
    // The offset from the rectangle's start edge that puts `required` (without the
    // padding) where the alignment says.
    float StartOffset(int axis, float requiredWithoutPadding) const;
    static void SetChildAlongAxis(engine::RectTransform& child, int axis, float pos);
    static void SetChildAlongAxis(engine::RectTransform& child, int axis, float pos, float size);

private:
    std::vector<engine::RectTransform*> children_;  // valid during one rebuild only
    float totalMin_[2] = {0, 0}, totalPreferred_[2] = {0, 0}, totalFlexible_[2] = {0, 0};
};

// Children in one row (horizontal) or one column (vertical), `spacing` apart.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childForceExpandWidth = true, childForceExpandHeight = true;
    bool childControlWidth = true, childControlHeight = true;

protected:
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);

private:
    void ChildSizes(engine::RectTransform& child, int axis, bool control, bool forceExpand, float& min,
                    float& preferred, float& flexible) const;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, false); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, false); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, false); }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, true); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, true); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, true); }
};

// Children in cells of `cellSize`, `spacing` apart, filled row by row (or column by
// column) from `startCorner`; the constraint fixes the columns or the rows, else as many
// columns fit as the width holds.
class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner : int { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class Axis : int { Horizontal = 0, Vertical = 1 };
    enum class Constraint : int { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    engine::Vector2 cellSize{100, 100};
    engine::Vector2 spacing{0, 0};
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;  // at least 1

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

private:
    void SetCellsAlongAxis(int axis);
};

// Sizes its own rectangle to its minimum or preferred size, per axis.
class ContentSizeFitter : public engine::Component {
public:
    enum class FitMode : int { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void SetLayout(int axis);
};

class LayoutUtility {
public:
    static float GetMinSize(const engine::RectTransform& rect, int axis);
    static float GetPreferredSize(const engine::RectTransform& rect, int axis);
    static float GetFlexibleSize(const engine::RectTransform& rect, int axis);
    static float GetMinWidth(const engine::RectTransform& r) { return GetMinSize(r, 0); }
    static float GetMinHeight(const engine::RectTransform& r) { return GetMinSize(r, 1); }
    static float GetPreferredWidth(const engine::RectTransform& r) { return GetPreferredSize(r, 0); }
    static float GetPreferredHeight(const engine::RectTransform& r) { return GetPreferredSize(r, 1); }
    static float GetFlexibleWidth(const engine::RectTransform& r) { return GetFlexibleSize(r, 0); }
    static float GetFlexibleHeight(const engine::RectTransform& r) { return GetFlexibleSize(r, 1); }
};

class LayoutRebuilder {
public:
    // Rebuilds every layout group and fitter at or below `rect` now.
    static void ForceRebuildLayoutImmediate(engine::RectTransform& rect);
};

}  // namespace ui
