/*
 * Snaps a scroll view to its nearest page after a drag. InitPageArray works out the page
 * positions, OnEndDrag picks the target and clears isDrag, and Update eases towards it until
 * settled, then sets isDrag to stop itself. InitPageArray has to run again when the number of
 * pages changes.
 */
#include "presentation/ui/CenterOn.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"

namespace UITools {

void CenterOn::Awake() { ScrollRect = sceneObject()->GetComponent<ui::ScrollRect>(); }

// Spreads the pages evenly over 0 to 1: five give 0, 0.25, 0.5, 0.75 and 1, and a single page
// stays at 0 without a division by zero. It also drops earlier listeners, so add others
// afterwards.
void CenterOn::InitPageArray(OnPageChanged call) {
    ui::ScrollRect* scroll = ScrollRect.Get();
    engine::RectTransform* content = scroll ? scroll->content.Get() : nullptr;
    pageCount = content ? static_cast<int>(content->transform().childCount()) : 0;
    pageArray.assign(pageCount, 0);
    for (int i = 0; i < pageCount && pageCount > 1; ++i) pageArray[i] = static_cast<float>(i) / (pageCount - 1);
    onPageChanged_.clear();
    if (call) onPageChanged_.push_back(std::move(call));
}

void CenterOn::AddPageChangedListener(OnPageChanged handler) {
    if (handler) onPageChanged_.push_back(std::move(handler));
}

void CenterOn::RemovePageChangedListener(const OnPageChanged& handler) {
    auto it = std::find(onPageChanged_.begin(), onPageChanged_.end(), handler);
    // Removes the first match only; a handler added twice stays registered once.
    if (it != onPageChanged_.end()) onPageChanged_.erase(it);
}

void CenterOn::OnBeginDrag(ui::PointerEventData&) {}

void CenterOn::OnEndDrag(ui::PointerEventData&) {
    ui::ScrollRect* scroll = ScrollRect.Get();
    if (!scroll || pageArray.empty()) return;
    const float a = scroll->horizontal ? scroll->horizontalNormalizedPosition() : scroll->verticalNormalizedPosition();
    // A tie keeps the lower page: with three pages, 0.25 gives page 0 and 0.3 gives page 1.
    int page = 0;
    for (int i = 1; i < static_cast<int>(pageArray.size()); ++i)
        if (std::fabs(pageArray[i] - a) < std::fabs(pageArray[page] - a)) page = i;
    CurrentPage = page;
    targetPagePosition = pageArray[page];
    const std::vector<OnPageChanged> handlers = onPageChanged_;  // a handler may change the list
    for (const auto& h : handlers) h(page);
    isDrag = false;
}

void CenterOn::Update() {
    ui::ScrollRect* scroll = ScrollRect.Get();
    if (isDrag || !scroll) return;
    // Capped at 1 so that a long frame lands on the target instead of overshooting.
    const float step = std::min(scrollSpeed * engine::Time::deltaTime(), 1.0f);
    const bool horizontal = scroll->horizontal;
    if (!horizontal && !scroll->vertical) return;
    auto read = [&] { return horizontal ? scroll->horizontalNormalizedPosition() : scroll->verticalNormalizedPosition(); };
    // Kept to tell below whether the write moved the view. The step > 0 test there stops a frame
    // without game time from counting as settled.
    const float now = read();
    const float position = now + (targetPagePosition - now) * step;
    horizontal ? scroll->SetHorizontalNormalizedPosition(position) : scroll->SetVerticalNormalizedPosition(position);
    // The scroll view drops moves under its resolution (0.01 units): once a write no longer
    // moves it, the view is as settled as it can be, so settling ends there too instead of
    // pulling at every later drag.
    if (std::fabs(position - targetPagePosition) < 0.000001f || (step > 0 && read() == now)) isDrag = true;
}

}  // namespace UITools
