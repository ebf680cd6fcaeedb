#pragma once
// UITools::CenterOn: makes the scroll view on its object snap to whole pages after each
// drag and tells the page reached.
//
// Pages: InitPageArray counts the children of the scroll view's content, n, and puts page
// i at normalized position i / (n - 1) (one page at 0). At a drag's end the page nearest
// the view's normalized position (horizontal when it scrolls horizontally, else
// vertical) is chosen, the lower index on a tie; CurrentPage and the target take it, the
// handlers are told, and settling starts: every frame while enabled the position moves
// towards the target by min(scrollSpeed * frame time, 1) of the way, until it is within
// 0.000001 (isDrag then reads true: idle), or until a write no longer moves the view
// (it drops moves under 0.01 units, so a long view would otherwise settle forever and
// pull at every later drag). A new view settles to 0 at once, and a drag
// that begins while settling is still pulled to the target. Without pages a drag end
// changes nothing. Main thread only.
#include <vector>

#include "foundation/events/Action.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/ScrollRect.h"

namespace UITools {

class CenterOn : public engine::Component, public ui::IBeginDragHandler, public ui::IEndDragHandler {
public:
    using OnPageChanged = BX::Action<int>;

    int CurrentPage = 0;
    engine::Handle<ui::ScrollRect> ScrollRect;  // the scroll view of this object, found on creation
    float scrollSpeed = 8;
    std::vector<float> pageArray;
    float targetPagePosition = 0;
    bool isDrag = false;  // true while idle (settled), false while settling
    int pageCount = 0;

    // Pages from the content's children; `call` becomes the only handler.
    void InitPageArray(OnPageChanged call);
    void AddPageChangedListener(OnPageChanged handler);
    void RemovePageChangedListener(const OnPageChanged& handler);

    void OnBeginDrag(ui::PointerEventData& eventData) override;
    void OnEndDrag(ui::PointerEventData& eventData) override;

    void Awake() override;
    void Update() override;

private:
    std::vector<OnPageChanged> onPageChanged_;
};

}  // namespace UITools
