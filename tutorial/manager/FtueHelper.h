#pragma once
// The game's side of the tutorial engine: a component that gives action names their
// meaning. The engine hands it every action's start command, finish command and
// completion trigger, asks it whether a section may start and whether an action is
// skipped, and tells it about every finished action and every save. The abstract
// operations are the game's (its helper attaches itself to FtueManager on its first
// frame); the others have the base behaviour below, which the game's helper may keep.
//
// Calls the engine makes for one action, in order: CheckNeedSkipAction (PreActionTrigger)
// before it is entered; PrepareForAction, DoAction (StartAction, PreDelayTime),
// SetCallbackTrigger (NextActionTrigger) when it is entered; DoAction (FinishAction, 0)
// and SyncFtueAction ("<section>_<id>") when it has finished; CanFtueBeStarted before a
// section starts; SyncFtueSectionTag after each save. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/engine/RectTransform.h"
#include "platform/engine/SceneObject.h"
#include "tutorial/data/FtueTypes.h"
#include "tutorial/manager/IFtueMask.h"
#include "tutorial/manager/IFtueNetwork.h"
#include "tutorial/manager/IFtuePanelView.h"

namespace BX::FTUE {

class FtueManager;
class FtueSection;

class FtueHelper : public engine::Component {
public:
    static constexpr float kHoleScale = 0.95f;
    static constexpr float kNoHollowScale = 0.7f;

    std::shared_ptr<IFtueNetwork> ftueNetwork;  // absent unless the scripts set one
    std::function<void()> TouchScreenCallback;  // nothing sets or calls it
    std::function<void()> OnFtueComplete;       // called when every section is complete

    // The tutorial panel: a component that is also an IFtuePanelView. It is reached
    // through a handle, so a destroyed panel reads as none.
    template <class P>
        requires std::is_base_of_v<engine::Component, P> && std::is_base_of_v<IFtuePanelView, P>
    void SetCurrentFtuePanel(P* panel) {
        panelObject_ = panel;
        panel_ = panel;
    }
    void ClearCurrentFtuePanel() {
        panelObject_ = nullptr;
        panel_ = nullptr;
    }
    IFtuePanelView* CurrentFtuePanel() const { return panelObject_ ? panel_ : nullptr; }
    bool IsFtueInAction() const { return isFtueInAction; }

    virtual void SubscribeTouchScreenCallback() = 0;  // never called by the engine
    virtual void UnsubscribeTouchScreenCallback() = 0;
    // True without prerequisites, or when one of them is a completed section.
    virtual bool CanFtueBeStarted(const FtueSection& ftue, FtueManager& manager, bool ignoreLevel);
    // Arms the action's completion trigger (trigger->Callback finishes the action).
    virtual void SetCallbackTrigger(const std::shared_ptr<CallbackTrigger>& trigger) = 0;
    virtual void PrepareForAction(const std::shared_ptr<FtueAction>& ftueAction) = 0;
    // While no section runs: shows the panel over a full dimming (click-through on,
    // scale 0.95); the dimming is drawn when isMaskInvisible is true.
    virtual void ShowFtuePanelIfNeeded(bool isMaskInvisible);
    virtual void HideFtuePanelIfNeeded();
    // Receives an action's PreActionTrigger (nullptr when it has none); true skips it.
    virtual bool CheckNeedSkipAction(const ActionTrigger* action) = 0;
    // Runs a start or finish command.
    virtual void DoAction(const ActionTrigger& action, float preDelayTime) = 0;
    virtual void ShowHintCellWithMask(const ShowHintParam& param, bool isHintCellArr, const std::string& panelName) = 0;
    // maskType 0: a hole over the target at scale 0.95; 2: full dimming with the click
    // area over the target at scale 0.7; any other value only shows the mask. The click
    // target is not handed on.
    virtual void ShowFtueMask(engine::RectTransform* hintRectTransform, engine::RectTransform* targetRectTransform,
                              bool clickThrough, engine::SceneObject* clickTarget, int maskType, bool isHintCellArr);
    // Reconciles the saved collection with the server's copy (its JSON text).
    virtual void CheckFtueSectionTagSync(const std::string& playerFtueObj);
    virtual void SyncFtueAction(const std::string& actionName);
    // Marks the collection as not yet recorded by the server, flushes, tells the link.
    virtual void SyncFtueSectionTag(const std::string& tag, bool isEndOfSeqFtue);

    // True when a section of that name is in either completed list.
    bool FtueIsComplete(const std::string& ftueSectionName, const FtueManager& manager) const;

protected:
    void OnDestroy() override;

    bool isFtueInAction = false;  // never set true

private:
    void LogMissingPanel() const;

    engine::Handle<engine::Component> panelObject_;
    IFtuePanelView* panel_ = nullptr;
};

}  // namespace BX::FTUE
