/*
 * Shows a hint as a frame, an arrow or both, and places them. BindData picks the visible parts and
 * hands the arrow to SetArrowPos, which hangs it under one of the anchors; SetArrowParentAligh
 * fits the frame to a target separately. The anchor helpers are free functions, so the tutorial
 * panel places its dialogue the same way.
 */
#include "tutorial/panels/HintCellView.h"

#include "platform/engine/Image.h"

namespace BX::FTUE {

void FillAnchorList(std::vector<engine::Handle<engine::SceneObject>>& list, engine::SceneObject* anchorObject) {
    // A filled list is kept as it is, so repeated calls add no duplicates, and children added to
    // the anchor object later are not picked up.
    if (!list.empty() || !anchorObject) return;
    for (engine::Transform* child : anchorObject->transform().children()) list.emplace_back(child->sceneObject());
}

engine::SceneObject* AnchorAt(const std::vector<engine::Handle<engine::SceneObject>>& list, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
    return list[static_cast<size_t>(index)].Get();
}

void PlaceAtAnchor(engine::SceneObject& child, engine::SceneObject& anchor) {
    child.transform().SetParent(&anchor.transform(), false);
    child.transform().SetLocalPosition({0, 0, 0});
}

void HintCellView::FillAnchors() { FillAnchorList(ArrowPosList, ArrowPosObj.Get()); }

void HintCellView::BindData(const ShowHintParam& param) {
    engine::RectTransform* frame = HintCell.Get();
    engine::RectTransform* arrow = HintArrow.Get();
    // Both parts go off first, so a reused cell keeps nothing visible from its previous hint.
    if (arrow) arrow->sceneObject()->SetActive(false);
    if (frame) frame->sceneObject()->SetActive(false);
    bool showFrame = false, showArrow = false;
    switch (static_cast<HintCellType>(param.HintType)) {
        case HintCellType::JUST_CELL: showFrame = true; break;
        case HintCellType::WITH_ARROW: showFrame = showArrow = true; break;
        case HintCellType::JUST_ARROW: showArrow = true; break;
        case HintCellType::HIDE_IMAGE:
            showFrame = showArrow = true;
            // Only the image component is disabled; the frame's object still becomes active below,
            // and so its children can show.
            if (frame)
                if (auto* image = frame->sceneObject()->GetComponent<engine::Image>()) image->SetEnabled(false);
            break;
        default: break;
    }
    if (showFrame && frame) frame->sceneObject()->SetActive(true);
    if (showArrow && arrow) {
        arrow->sceneObject()->SetActive(true);
        SetArrowPos(param.ArrowIndex);
    }
}

void HintCellView::SetArrowPos(int32_t index) {
    // Covers a call that comes before Awake has filled the list.
    FillAnchors();
    engine::RectTransform* arrow = HintArrow.Get();
    engine::SceneObject* anchor = AnchorAt(ArrowPosList, index);
    if (!arrow || !anchor) return;
    PlaceAtAnchor(*arrow->sceneObject(), *anchor);
    // Reparenting kept the arrow's local rotation, so it is cleared here to let the anchor alone
    // decide where the arrow points.
    arrow->transform().SetLocalRotation(engine::Quaternion::identity());
}

void HintCellView::SetArrowParentAligh(engine::RectTransform* targetRect) {
    engine::RectTransform* holder = ArrowParent.Get();
    if (!holder || !targetRect) return;
    engine::Transform& t = holder->transform();
    t.SetPosition(targetRect->transform().position());
    t.SetRotation(targetRect->transform().rotation());
    t.SetLocalScale(targetRect->transform().localScale());
    holder->SetAnchoredPosition(targetRect->anchoredPosition());
    holder->SetAnchorMin(targetRect->anchorMin());
    holder->SetAnchorMax(targetRect->anchorMax());
    holder->SetSizeDelta(targetRect->sizeDelta());
    holder->SetPivot(targetRect->pivot());
    engine::RectTransform* frame = HintCell.Get();
    if (!frame) return;
    frame->transform().SetParent(&t, false);
    // With the anchors on the holder's opposite corners, a size delta of zero means exactly the
    // holder's size, so the frame follows it.
    frame->SetAnchorMin({0, 0});
    frame->SetAnchorMax({1, 1});
    frame->SetAnchoredPosition({0, 0});
    frame->SetSizeDelta({0, 0});
    frame->SetPivot({0.5f, 0.5f});
}

void HintCellView::SetPos(float, float, float, float) {}

}  // namespace BX::FTUE
