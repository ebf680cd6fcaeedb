/*
 * Binds an entry with its own version of BindData, which reuses the base panel's helpers but does
 * not call the base BindData. It adds the title background and the nickname title, leaves out the
 * side icons, and clears old characters for every entry.
 */
#include "tutorial/panels/IntroPanelViewExtention.h"

#include "platform/engine/Localization.h"
#include "tutorial/game/VarneloFtueHelper.h"
#include "tutorial/panels/HintCellView.h"

namespace varnelo {

void IntroPanelViewExtention::SetCharatorRelatedPos(int32_t pos) {
    std::vector<engine::Handle<engine::SceneObject>> anchors;
    BX::FTUE::FillAnchorList(anchors, TitleRoot.Get());
    engine::Image* bg = TitleBg.Get();
    MoveToAnchor(bg ? bg->sceneObject() : nullptr, anchors, pos,
                 "[IntroPanelView] Wrong parent index for TitleBg! {0}");
}

// BindData does not call this, so an animated holder stays at its old anchor until a caller moves
// it.
void IntroPanelViewExtention::SetCharatorRootPos(int32_t pos) {
    BX::FTUE::FillAnchorList(IntroCharactorPosList, IntroCharactorPosObj.Get());
    MoveToAnchor(IntroCharactorRoot.Get(), IntroCharactorPosList, pos,
                 "[IntroPanelView] Wrong parent index for IntroCharactorRoot! {0}");
}

void IntroPanelViewExtention::BindData(const BX::FTUE::ShowIntroParam& param) {
    SetCharatorPos(param.IconPosIndex);
    SetCharatorRelatedPos(param.IconPosIndex);
    SetText(param.IntroText, param.BgIsVariable);
    const bool hasTitle = !param.TitleText.empty();
    if (param.TitleText == kNickNameTitle) {
        // The nickname comes from the scripts and skips localisation; a result that is not a
        // string gives an empty title.
        BX::ScriptValue nick = FTUE::VarneloFtueHelper::CallScriptMethod("GetNickName", "");
        SetTitle(hasTitle, nick.AsString() ? *nick.AsString() : std::string());
    } else {
        SetTitle(hasTitle, engine::Localization::GetTranslation(param.TitleText).value_or(""));
    }
    engine::Image* bg = TitleBg.Get();
    if (bg)
        if (engine::Transform* parent = bg->transform().parent()) parent->sceneObject()->SetActive(hasTitle);
    NeedShowHint = param.ShowHint;
    ReturnCharactersToPools();
    engine::Image* picture = IntroCharactor.Get();
    engine::SceneObject* holder = IntroCharactorRoot.Get();
    const bool hasIcon = !param.IconID.empty();
    if (picture) picture->sceneObject()->SetActive(hasIcon && !IsAnimatedCharactor);
    if (holder) holder->SetActive(hasIcon && IsAnimatedCharactor);
    // The background needs both a title, for its parent, and an icon, for itself. A title with no
    // IconID shows the text alone.
    if (bg) bg->sceneObject()->SetActive(hasIcon);
}

}  // namespace varnelo
