#pragma once
// The tutorial panel: the dimming mask, the hint cells that frame a target, a free
// target frame that hints can size and move, and the character dialogue panel with the
// anchors it can sit at. The engine shows and hides it (IFtuePanelView); the game's
// helper and the scripts place hints and dialogue on it. Main thread only.
#include <vector>

#include "platform/engine/RectTransform.h"
#include "platform/engine/SceneObject.h"
#include "tutorial/data/FtueTypes.h"
#include "tutorial/manager/IFtuePanelView.h"
#include "tutorial/mask/FTUEMask.h"
#include "tutorial/panels/HintCellView.h"

namespace BX::FTUE {

class IntroPanelView;

class FtuePanelView final : public engine::Component, public IFtuePanelView {
public:
    engine::Handle<IntroPanelView> IntroPanel;
    engine::Handle<engine::SceneObject> IntroPanelPosObj;  // its children are the dialogue anchors
    std::vector<engine::Handle<engine::SceneObject>> IntroPanelPosList;
    engine::Handle<FTUEMask> Mask;  // the panel's FtueMask
    engine::Handle<HintCellView> curHintCell;
    std::vector<engine::Handle<HintCellView>> HintCellArr;
    engine::Handle<engine::RectTransform> HintTarget;

    // The mask's object, then the panel's.
    void Show() override;
    void Hide() override;
    IFtueMask* FtueMask() override { return Mask.Get(); }

    // Moves the dialogue panel to anchor PosIndex (a wrong index is logged and leaves it),
    // binds the entry and shows it.
    void ShowIntroPanel(const ShowIntroParam& param);
    // Hides the dialogue panel, and the hint cells when its entry asked for a hint.
    void HideIntroPanel();
    void ShowHintCell(const ShowHintParam& param);
    void HideHintCell();
    HintCellView* CurHintCell() const { return curHintCell.Get(); }
    void SetCurHintCell(HintCellView* cell) { curHintCell = cell; }

protected:
    void Awake() override { FillAnchorList(IntroPanelPosList, IntroPanelPosObj.Get()); }
};

}  // namespace BX::FTUE
