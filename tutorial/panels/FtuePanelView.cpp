/*
 * Switches the panel and its mask on and off together and passes dialogue and hint entries to
 * their views. Each part is reached through a handle, and a missing one is skipped. Entries are
 * bound before their view is shown.
 */
#include "tutorial/panels/FtuePanelView.h"

#include "foundation/debug/Debug.h"
#include "tutorial/panels/IntroPanelView.h"

namespace BX::FTUE {

void FtuePanelView::Show() {
    if (FTUEMask* mask = Mask.Get()) mask->sceneObject()->SetActive(true);
    sceneObject()->SetActive(true);
}

void FtuePanelView::Hide() {
    if (FTUEMask* mask = Mask.Get()) mask->sceneObject()->SetActive(false);
    sceneObject()->SetActive(false);
}

void FtuePanelView::ShowIntroPanel(const ShowIntroParam& param) {
    IntroPanelView* intro = IntroPanel.Get();
    if (!intro) return;
    // Does nothing once the list has entries; otherwise it fills the list even if Awake has not
    // run yet.
    FillAnchorList(IntroPanelPosList, IntroPanelPosObj.Get());
    if (engine::SceneObject* anchor = AnchorAt(IntroPanelPosList, param.PosIndex))
        PlaceAtAnchor(*intro->sceneObject(), *anchor);
    else
        Debug::LogErrorFormat("[FtuePanelView] Wrong parent index for IntroPanel! {0}", param.PosIndex);
    intro->BindData(param);
    intro->Show();
}

void FtuePanelView::HideIntroPanel() {
    IntroPanelView* intro = IntroPanel.Get();
    if (!intro) return;
    intro->Hide();
    if (intro->NeedShowHint) HideHintCell();
}

void FtuePanelView::ShowHintCell(const ShowHintParam& param) {
    HintCellView* cell = curHintCell.Get();
    if (!cell) return;
    cell->BindData(param);
    cell->Show();
}

void FtuePanelView::HideHintCell() {
    // Goes through the whole list, not curHintCell: a current cell that is not in the list stays
    // as it is.
    for (const auto& cell : HintCellArr)
        if (HintCellView* c = cell.Get()) c->Hide();
}

}  // namespace BX::FTUE
