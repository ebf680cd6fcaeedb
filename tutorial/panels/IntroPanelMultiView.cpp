/*
 * Plays a list of dialogue entries one after another on a single panel. Enabling the view starts
 * the first entry at once, or in theater mode waits for ShowTheaterDialog, so the entries must be
 * in the list before that. Each click on the mask goes through DisplayText, which completes a
 * line, moves to the next entry or, after the last, calls Finish. Finish and the skip button's
 * DirectFinish both end in Hide, which empties the list for the next use.
 */
#include "tutorial/panels/IntroPanelMultiView.h"

#include "foundation/debug/Debug.h"
#include "platform/engine/RectTransform.h"
#include "presentation/skeleton/SkeletonWrap.h"
#include "tutorial/data/FtueJson.h"

namespace varnelo {

void IntroPanelMultiView::OnEnable() {
    if (engine::SceneObject* theater = TheaterNode.Get()) theater->SetActive(showTheater);
    if (IntroPanelViewExtention* panel = IntroPanel.Get())
        if (auto* rect = panel->sceneObject()->GetComponent<engine::RectTransform>())
            rect->SetAnchoredPosition({0, showTheater ? kTheaterPanelY : kNormalPanelY});
    if (engine::Button* skip = DirectFinishBtn.Get()) {
        // Enabling happens repeatedly, but the listener must be added once, or a single click
        // would finish several times.
        if (!skipWired_) {
            // The listener holds a handle, not this, because the button may outlive the view; Get
            // then gives null and the click does nothing.
            const engine::Handle<IntroPanelMultiView> self(this);
            skip->onClick.AddListener([self] {
                if (IntroPanelMultiView* v = self.Get()) v->DirectFinish();
            });
            skipWired_ = true;
        }
        skip->sceneObject()->SetActive(false);
    }
    // While theaterReady is false, clicks on the mask are ignored, so nobody can advance a
    // dialogue that has not started.
    if (showTheater)
        theaterReady = false;
    else
        ShowTheaterDialog();
}

void IntroPanelMultiView::ShowTheaterDialog() {
    currentIntroIndex = 0;
    // Switched off so that ShowCurrent takes its Show branch for the first entry; for later
    // entries the panel is already active and DisplayText is called directly.
    if (IntroPanelViewExtention* panel = IntroPanel.Get()) panel->sceneObject()->SetActive(false);
    ShowCurrent();
    theaterReady = true;
}

void IntroPanelMultiView::ShowCurrent() {
    if (currentIntroIndex < 0 || static_cast<size_t>(currentIntroIndex) >= IntroParamList.size()) return;
    const BX::FTUE::ShowIntroParam& entry = IntroParamList[static_cast<size_t>(currentIntroIndex)];
    SetMaskClicable(true);
    IntroPanelViewExtention* panel = IntroPanel.Get();
    if (!panel) return;
    panel->BindData(entry);
    if (panel->sceneObject()->activeSelf())
        panel->DisplayText();
    else
        panel->Show();  // its enable shows the first line
    if (!CharacterCallback) return;
    ResetIcon(true);
    engine::Image* picture = panel->IntroCharactor.Get();
    if (!picture) return;
    engine::Transform& t = picture->transform();
    engine::Vector3 scale = t.localScale();
    // Position index 0 mirrors the picture, any other shows it unmirrored. Only x is replaced:
    // scale (2, 2, 1) with index 0 becomes (-1, 2, 1).
    t.SetLocalScale({entry.IconPosIndex != 0 ? 1.0f : -1.0f, scale.y, scale.z});
    CharacterCallback(picture->sceneObject(), entry.IconID);
}

void IntroPanelMultiView::SetMaskClicable(bool isClickable) {
    BX::UI::Empty4RaycastWithClick* mask = ClickableMask.Get();
    if (!mask) return;
    // ShowCurrent comes here for every entry; without the removal the listeners would pile up and
    // one click would advance several steps.
    mask->onClick().RemoveAllListeners();
    if (!isClickable) return;
    const engine::Handle<IntroPanelMultiView> self(this);
    mask->onClick().AddListener([self] {
        if (IntroPanelMultiView* v = self.Get()) v->OnMaskClick();
    });
}

void IntroPanelMultiView::OnMaskClick() {
    if (theaterReady) DisplayText();
}

bool IntroPanelMultiView::DisplayText() {
    IntroPanelViewExtention* panel = IntroPanel.Get();
    if (!panel) return false;
    // True means that the current entry has no more lines, so only then does the index move on.
    // With 3 entries, the index going from 2 to 3 ends the dialogue.
    if (!panel->DisplayText()) {
        panel->ForceSkip();  // every click ends with a fully shown line
        return false;
    }
    ++currentIntroIndex;
    if (static_cast<size_t>(currentIntroIndex) < IntroParamList.size()) {
        ShowCurrent();
        return false;
    }
    Finish();
    return true;
}

void IntroPanelMultiView::Finish() {
    // Both callbacks are cleared before the call, so a nested Finish cannot run this one twice and
    // callbacks set from inside it survive. It runs before Hide, while the entries are still in
    // the list.
    std::function<void()> finish = std::move(FinsihCallback);
    FinsihCallback = nullptr;
    CharacterCallback = nullptr;
    if (finish) finish();
    Hide();
}

void IntroPanelMultiView::DirectFinish() {
    if (IntroPanelViewExtention* panel = IntroPanel.Get()) panel->DirectFinish();
    Finish();
}

void IntroPanelMultiView::Hide() {
    currentIntroIndex = 0;
    IntroParamList.clear();
    if (IntroPanelViewExtention* panel = IntroPanel.Get()) panel->Hide();
    sceneObject()->SetActive(false);
    ResetIcon(false);
}

void IntroPanelMultiView::BindDataWithString(const std::string& str) {
    BX::FTUE::ShowMultiIntroParam param;
    if (!BX::FTUE::Json::FromJson(str, param))
        BX::Debug::LogErrorFormat("[IntroPanelView] The dialogue entries are not readable JSON: {0}", str);
    BindData(param);
}

void IntroPanelMultiView::ResetIcon(bool isNew) {
    IntroPanelViewExtention* panel = IntroPanel.Get();
    engine::Image* picture = panel ? panel->IntroCharactor.Get() : nullptr;
    if (!picture) return;
    engine::Transform& node = picture->transform();
    // Copied first, because unparenting changes the child list that the loop would be walking;
    // handles also notice a child that goes away meanwhile.
    std::vector<engine::Handle<engine::SceneObject>> children;
    for (engine::Transform* child : node.children()) children.emplace_back(child->sceneObject());
    for (const auto& child : children) {
        engine::SceneObject* o = child.Get();
        if (!o) continue;
        // Detached before being destroyed, so the picture is already empty when the new Character
        // object is added.
        o->transform().SetParent(nullptr);
        // Without the skeleton service there are no entries to drop.
        if (BX::Skeleton::SkeletonWrap::HasInstance()) BX::Skeleton::SkeletonWrap::GetSingleton()->DropEntry(o);
        engine::Destroy(o);
    }
    if (isNew) engine::SceneObject::Create("Character", picture->sceneObject());
}

}  // namespace varnelo
