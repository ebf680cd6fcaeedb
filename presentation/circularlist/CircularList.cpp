/*
 * Shows part of a content bank in a row of boxes, driven by one index: the content in the centre.
 * Setup stores the bank and boxes, MoveOneUnit changes the index by one, and Drag turns a distance
 * into such moves. After a change, Refresh rewrites the boxes' ids, texts and positions, and
 * ListBox::Click later raises the id it finds there.
 */
#include "presentation/circularlist/CircularList.h"

#include <cmath>

namespace BX::UI {

std::string ListBank::GetListContent(int index) const {
    return index >= 0 && index < GetListLength() ? contents[static_cast<size_t>(index)] : std::string();
}

void ListBox::Click() {
    if (contentID >= 0) onBoxClick.Invoke(contentID);
}

void ListPositionCtrl::Setup(BaseListBank* bank, std::vector<ListBox*> boxes) {
    bank_ = bank;
    boxes_.clear();
    for (ListBox* b : boxes) boxes_.emplace_back(b);
    centred_ = 0;
    dragRest_ = 0;
    Refresh();
}

bool ListPositionCtrl::MoveOneUnit(int direction) {
    const BaseListBank* bank = bank_.Get();
    const int n = bank ? bank->GetListLength() : 0;
    if (n == 0 || direction == 0) return false;
    int next = centred_ + (direction > 0 ? 1 : -1);
    if (listType == ListType::Circular) {
        // C++ keeps the sign in %, so n is added before the second %: one step back from 0 in a
        // bank of 5 turns -1 into 4.
        next = ((next % n) + n) % n;
    } else if (next < 0 || next >= n) {
        return false;
    }
    centred_ = next;
    Refresh();
    return true;
}

int ListPositionCtrl::Drag(float distance) {
    if (unitDrag <= 0) return 0;
    dragRest_ += distance;
    int moved = 0;
    // Dragging the row towards the start brings the next contents in.
    while (std::fabs(dragRest_) >= unitDrag) {
        const int dir = dragRest_ < 0 ? 1 : -1;
        // With unitDrag 100, a drag of -250 moves two units and leaves -50 for the next call.
        dragRest_ += dir * unitDrag;
        if (!MoveOneUnit(dir)) {
            // The move was refused (a linear end or an empty bank), so the rest is dropped and a
            // drag back starts from zero.
            dragRest_ = 0;
            break;
        }
        moved += dir;
    }
    return moved;
}

void ListPositionCtrl::Refresh() {
    const BaseListBank* bank = bank_.Get();
    const int n = bank ? bank->GetListLength() : 0;
    const int count = static_cast<int>(boxes_.size());
    const int mid = count / 2;
    for (int i = 0; i < count; ++i) {
        ListBox* box = boxes_[static_cast<size_t>(i)].Get();
        if (!box) continue;
        const int offset = i - mid;
        int id = centred_ + offset;
        if (n == 0) id = -1;
        else if (listType == ListType::Circular) id = ((id % n) + n) % n;
        else if (id < 0 || id >= n) id = -1;
        box->contentID = id;
        // An id of 0 or more implies n > 0, so bank is not null here.
        box->content = id >= 0 ? bank->GetListContent(id) : std::string();
        box->position = {offset * boxSpacing, curvature * static_cast<float>(offset * offset)};
    }
}

}  // namespace BX::UI
