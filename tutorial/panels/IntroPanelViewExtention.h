#pragma once
// The game's dialogue panel: the base panel with a title background that sits at one of
// the anchors under TitleRoot, and one reserved title, "Npc_Name_0", whose text is the
// player's nickname from the scripts ("CallScriptMethod"("GetNickName", "")).
// Main thread only.
#include <cstdint>

#include "tutorial/panels/IntroPanelView.h"

namespace varnelo {

class IntroPanelViewExtention : public BX::FTUE::IntroPanelView {
public:
    static constexpr const char* kNickNameTitle = "Npc_Name_0";

    engine::Handle<engine::Image> IntroCharactorBg1, IntroCharactorBg2;  // read by no operation
    engine::Handle<engine::Image> TitleBg;
    engine::Handle<engine::SceneObject> TitleRoot;  // its children are the title anchors

    void BindData(const BX::FTUE::ShowIntroParam& param) override;
    // Moves the title background to TitleRoot's child `pos` (0 <= pos < children, else logged).
    void SetCharatorRelatedPos(int32_t pos);
    // Moves the animated holder to character anchor `pos` (0 <= pos < anchors, else logged).
    void SetCharatorRootPos(int32_t pos);
};

}  // namespace varnelo
