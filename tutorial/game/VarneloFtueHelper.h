#pragma once
// The game's tutorial helper: it gives the engine's action names their meaning (the
// dimming mask, the tutorial panel, image popups, hint frames with a pointing hand, or a
// hand-over to the scripts), arms the completion triggers that finish an action (a
// popup's OK button, a click inside the mask's hole, a timer, a signal from the scripts)
// and tells the scripts about every finished action. It attaches itself to the manager
// on its first frame. Every call into the scripts is the bridge function
// "CallScriptMethod"(sub-command, text parameter) through LuaFacade.
//
// Start commands (DoLoadAction): "ShowMask", "ShowFtueMask", "HideFtueMask",
// "ShowFtuePanel", "HideFtuePanel", "ShowPopup", "ShowPopup2" ("<texture path>#<tip
// term>"), "ShowHint" (a ShowHintParam), "HideHint", "GuideHand" (a GuideHandParam),
// "GuideHandHide", "DummyAction"; any other name goes to the scripts with its parameter
// and hides the hand.
//
// Triggers (SetCallbackTrigger): "WaitForPopupClick", "WaitForPopup2Click",
// "WaitForNpcDialogFinish" (OnNpcDialogFinish), "WaitForCameraMoveFinish",
// "WaitForDialogShowComplete" / "WaitForDialogHideComplete" (OnPopUpShowFinish /
// OnPopUpHideFinish with the trigger's Param, oldest first), "WaitForClickInsideHintArea",
// "WaitForPointerDownOutside", "WaitForTime" (seconds, rounded down to hundredths),
// "DirectFinish", "Battle_DirectFinish", "WaitForMoveFinish", "WaitForHeroUpdateLevel";
// any other name arms nothing and the scripts finish the action (FtueState.SetState).
// A callback is taken out of its slot before it runs, so one that arms the next action's
// trigger from inside keeps what it armed.
//
// "ShowHint" holds the main thread for 500 ms between its two placements (Delay). A hint
// whose target cannot be found, or has no UI rectangle, passes its action over (inside a
// running section), and a following "DummyAction" with it. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/SceneObject.h"
#include "platform/script/ScriptFunction.h"
#include "tutorial/game/FtuePopupComponent.h"
#include "tutorial/manager/FtueHelper.h"
#include "tutorial/panels/FtuePanelView.h"

namespace varnelo::FTUE {

using BX::FTUE::ActionTrigger;
using BX::FTUE::CallbackTrigger;
using BX::FTUE::FtueAction;
using BX::FTUE::ShowHintParam;

// The pointing hand's placement, a JSON text in the action's parameter.
struct GuideHandParam {
    int32_t Angle = 0;   // degrees about z
    std::string Target;  // scene path of a UI object
    int32_t OffsetX = 0, OffsetY = 0;

    template <class S, class V>
    static void Fields(S& s, V& v) {
        v("Angle", s.Angle);
        v("Target", s.Target);
        v("OffsetX", s.OffsetX);
        v("OffsetY", s.OffsetY);
    }
};

class VarneloFtueHelper : public BX::FTUE::FtueHelper {
public:
    using Callback = std::function<void()>;
    // Holds the calling thread for the milliseconds (tests put a recorder in; an empty
    // function restores the real wait).
    using Sleeper = std::function<void(int milliSecond)>;

    std::vector<std::shared_ptr<CallbackTrigger>> DialogShowCompleteCallback;
    std::vector<std::shared_ptr<CallbackTrigger>> DialogHideCompleteCallback;
    Callback NpcDialogFinish;
    Callback CameraMoveFinish;
    engine::Handle<FtuePopupComponent> m_Popup;
    engine::Handle<FtuePopupComponent> m_Popup2;
    engine::Handle<engine::SceneObject> guideHand;

    // Never called: the game does not listen to the whole screen (throws std::logic_error).
    void SubscribeTouchScreenCallback() override;
    void UnsubscribeTouchScreenCallback() override {}
    void SetCallbackTrigger(const std::shared_ptr<CallbackTrigger>& trigger) override;
    void PrepareForAction(const std::shared_ptr<FtueAction>&) override {}
    bool CheckNeedSkipAction(const ActionTrigger*) override { return false; }
    // Runs DoLoadAction; the delay is not used.
    void DoAction(const ActionTrigger& action, float preDelayTime) override;
    void ShowHintCellWithMask(const ShowHintParam&, bool, const std::string&) override {}
    // The base's server link, then the scripts' "OnSyncFtueAction".
    void SyncFtueAction(const std::string& actionName) override;

    void DoLoadAction(const ActionTrigger& action);
    // Finds the hint's target, places the mask's hole over it and, with isHintCellArr, the
    // current hint cell. False when there is no target or it has no UI rectangle.
    bool ShowHintCellWithMask2(const ShowHintParam& param, bool isHintCellArr, const std::string& panelName = "");
    void OnNpcDialogFinish();
    void OnPopUpShowFinish(const std::string& popupName);
    void OnPopUpHideFinish(const std::string& popupName);
    // True when a non-sequential section of that name is pending.
    bool IsGuideByName(const std::string& name) const;

    static void Delay(int milliSecond);
    static void SetSleeper(Sleeper sleeper);
    // "CallScriptMethod"(name, param) through the bridge; nil when the scripts give nothing.
    static BX::ScriptValue CallScriptMethod(std::string_view name, std::string_view param);

    BX::FTUE::FtuePanelView* Panel() const;

protected:
    void Start() override;

private:
    void ShowPopup(FtuePopupComponent* popup, const std::string& param);
    void ShowHint(const std::string& param);
    void ShowGuideHand(const std::string& param);
    void HideGuideHand();
    void ArmPopupClick(FtuePopupComponent* popup, const std::shared_ptr<CallbackTrigger>& trigger);
    // The target a hint names, or nullptr.
    engine::SceneObject* FindHintTarget(const ShowHintParam& param, BX::FTUE::FtuePanelView& panel);
    // The hint target frame placed at the scripts' answer to `query`, or nullptr.
    engine::SceneObject* PlaceAtScriptPosition(const char* query, const ShowHintParam& param,
                                               BX::FTUE::FtuePanelView& panel, bool moveByOffset);
    BX::FTUE::IFtueMask* Mask() const;
    // The mask's hole without a target, and its click-through.
    void ResetMaskHole(bool clickThrough);
    void SetMaskObjectActive(bool active);
    void ClearMaskClicks();
    void ClearMaskPresses();
    static void RunTrigger(const std::shared_ptr<CallbackTrigger>& trigger);
    static void FinishFrom(std::vector<std::shared_ptr<CallbackTrigger>>& list, const std::string& param);
};

}  // namespace varnelo::FTUE
