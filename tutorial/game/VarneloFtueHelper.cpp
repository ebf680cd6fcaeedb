/*
 * Carries out the tutorial's named actions for this game and arms the conditions that finish them.
 * DoLoadAction picks an operation by name and hands unknown names to the scripts.
 * SetCallbackTrigger ties a trigger to a popup button, the mask, a timed coroutine, a single slot
 * or a waiting list, and the later signal runs its completion through a copy. Panel and mask are
 * looked up again for each use and may be null. A hint that cannot be shown makes ShowHint finish
 * the current action and step the manager itself.
 */
#include "tutorial/game/VarneloFtueHelper.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include "content/csv/CSVTokenizer.h"
#include "content/resources/ResourceManager.h"
#include "foundation/debug/Debug.h"
#include "foundation/framedriver/YieldHelper.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Localization.h"
#include "platform/engine/Routine.h"
#include "shell/lua/LuaFacade.h"
#include "tutorial/data/FtueJson.h"
#include "tutorial/manager/FtueManager.h"

namespace varnelo::FTUE {
namespace {

using BX::Debug;
using BX::FTUE::FtueActionState;
using BX::FTUE::FtueManager;
using BX::FTUE::FtuePanelView;
using BX::FTUE::IFtueMask;

// Time between the two passes of ShowHint.
constexpr int kHintDelayMs = 500;
constexpr const char* kScriptMethod = "CallScriptMethod";

// An empty function means that no sleeper is installed and Delay does the waiting itself.
VarneloFtueHelper::Sleeper& SleeperSlot() {
    static VarneloFtueHelper::Sleeper sleeper;
    return sleeper;
}

// A whole number in the whole text.
bool WholeNumber(std::string_view text, int32_t& out) {
    // A leading minus is accepted, but a plus sign or white space is not. "12a" fails on the end
    // check, though out has already become 12, so callers must not use out after false.
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size() && !text.empty();
}

std::vector<std::string_view> SplitAt(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    // Runs one step past the end to emit the last part, so n separators give n + 1 parts, empty
    // ones included. The parts are views into text, which must outlive them.
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == sep) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    return parts;
}

// Seconds of a "WaitForTime" parameter: a decimal number, else 0.
float ParseSeconds(const std::string& param) {
    float s = BX::CSV::ToFloat(BX::CSV::CSVTokenizer::Trim(param));
    // NaN, infinity and negative numbers all become 0, so "-2" means no added wait.
    return std::isfinite(s) && s > 0 ? s : 0.0f;
}

// Both parameters are taken by value because the coroutine outlives the call that starts it; its
// frame keeps the trigger alive during the wait. The completion is copied before it runs, since it
// may replace the trigger's Callback.
engine::Routine WaitThenRun(std::shared_ptr<engine::WaitForSeconds> wait, std::shared_ptr<CallbackTrigger> trigger) {
    co_yield wait;
    if (trigger && trigger->Callback) {
        auto completion = trigger->Callback;
        completion();
    }
}

}  // namespace

BX::ScriptValue VarneloFtueHelper::CallScriptMethod(std::string_view name, std::string_view param) {
    const BX::ScriptValue args[] = {std::string(name), std::string(param)};
    return Lua::LuaFacade::CallMethod(kScriptMethod, args);
}

void VarneloFtueHelper::Start() { FtueManager::Instance()->SetFtueHelper(this); }

void VarneloFtueHelper::SubscribeTouchScreenCallback() {
    throw std::logic_error("VarneloFtueHelper::SubscribeTouchScreenCallback is not implemented");
}

// Null when there is no panel and also when the current panel is of another type; callers skip
// their panel work in both cases.
FtuePanelView* VarneloFtueHelper::Panel() const { return dynamic_cast<FtuePanelView*>(CurrentFtuePanel()); }

void VarneloFtueHelper::DoAction(const ActionTrigger& action, float /*preDelayTime*/) { DoLoadAction(action); }

// Names are compared exactly, case included, and an empty name means there is nothing to do.
void VarneloFtueHelper::DoLoadAction(const ActionTrigger& action) {
    const std::string& name = action.Name;
    if (name.empty()) return;
    if (name == "ShowMask") {
        ShowFtueMask(nullptr, nullptr, false, nullptr, 0, false);
    } else if (name == "ShowFtueMask") {
        // Unlike "ShowMask", this branch itself switches the mask object on before shaping the
        // mask.
        SetMaskObjectActive(true);
        ShowFtueMask(nullptr, nullptr, false, nullptr, 0, false);
    } else if (name == "HideFtueMask") {
        SetMaskObjectActive(false);
    } else if (name == "ShowFtuePanel") {
        if (FtuePanelView* panel = Panel()) {
            panel->Show();
            ResetMaskHole(false);
        }
        // The scripts are told even when no panel was there to show.
        CallScriptMethod("OnFtuePanelShowed", "");
    } else if (name == "HideFtuePanel") {
        if (FtuePanelView* panel = Panel()) panel->Hide();
        CallScriptMethod("OnFtuePanelHided", "");
    } else if (name == "ShowPopup") {
        ShowPopup(m_Popup.Get(), action.Param);
    } else if (name == "ShowPopup2") {
        ShowPopup(m_Popup2.Get(), action.Param);
    } else if (name == "ShowHint") {
        ShowHint(action.Param);
    } else if (name == "HideHint") {
        if (FtuePanelView* panel = Panel()) {
            panel->HideHintCell();
            ResetMaskHole(true);
        }
    } else if (name == "GuideHand") {
        ShowGuideHand(action.Param);
    } else if (name == "GuideHandHide") {
        HideGuideHand();
    } else if (name == "DummyAction") {
    } else {
        // Any name not listed above is a script command, so a misspelt built-in name ends up here
        // too. "DummyAction" has its own empty branch to keep it from the scripts. The hand is
        // hidden after the script call.
        CallScriptMethod(name, action.Param);
        HideGuideHand();
    }
}

void VarneloFtueHelper::ShowPopup(FtuePopupComponent* popup, const std::string& param) {
    // The parameter is a texture path with an optional '#' and localisation term: "UI/pic#tip_1"
    // loads "UI/pic" and translates "tip_1". Without '#', substr up to npos takes the whole text
    // as the path.
    const size_t hash = param.find('#');
    const std::string path = param.substr(0, hash);
    if (popup) {
        BX::ResourceManager* rm = BX::ResourceManager::Instance();
        // The popup becomes visible only once its texture has loaded. The tip is handled
        // separately and keeps its old text when no translation is found.
        if (auto texture = rm ? rm->Load<engine::Texture>(path) : nullptr) {
            popup->SetTexture(std::move(texture));
            popup->sceneObject()->SetActive(true);
        }
        if (hash != std::string::npos)
            if (auto tip = engine::Localization::GetTranslation(std::string_view(param).substr(hash + 1)))
                popup->SetTipText(*tip);
    }
    SetMaskObjectActive(true);
    ResetMaskHole(true);
}

void VarneloFtueHelper::ShowHint(const std::string& paramText) {
    ShowHintParam param;
    bool readable = BX::FTUE::Json::FromJson(paramText, param);
    if (!readable) Debug::LogErrorFormat("[FtueHelper] The hint parameter is not readable JSON: {0}", paramText);
    bool found = false;
    if (readable) {
        // First pass: places the mask and shows the hint cell. Its result is dropped, because only
        // the second pass decides whether the hint counts as shown.
        ShowHintCellWithMask2(param, true);
        HideGuideHand();
        Delay(kHintDelayMs);
        // Second pass: looks the target up again and moves the mask to where it is after the
        // delay, without showing the cell again. A SendMessage in the parameter goes out on both
        // passes.
        found = ShowHintCellWithMask2(param, false);
    } else {
        HideGuideHand();
    }
    if (found) return;
    // The hint cannot be shown: the action is passed over, inside a running section only.
    FtueManager* manager = FtueManager::Existing();
    if (!manager || !manager->CurrentSection || !manager->CurrentSection->CurrentAction) return;
    ResetMaskHole(false);
    // The mask's handlers belong to the action being passed over, so they are removed before the
    // manager moves on.
    ClearMaskClicks();
    ClearMaskPresses();
    manager->CurrentSection->CurrentAction->State.SetState(FtueActionState::FINISHED);
    // Steps the manager at once instead of waiting for its next update. This may change or end the
    // current section, so both pointers are tested again before use.
    manager->BXFixedUpdate();
    if (!manager->CurrentSection || !manager->CurrentSection->CurrentAction) return;
    auto& next = *manager->CurrentSection->CurrentAction;
    // A "DummyAction" directly after the failed hint is passed over with it; a second one in a row
    // is left to the normal flow.
    if (next.StartAction.Name != "DummyAction") return;
    next.State.SetState(FtueActionState::FINISHED);
    manager->BXFixedUpdate();
}

// True means that a target with a rectangle was found and the mask was laid over it. isHintCellArr
// decides only whether the hint cell is shown as well.
bool VarneloFtueHelper::ShowHintCellWithMask2(const ShowHintParam& param, bool isHintCellArr,
                                              const std::string& /*panelName*/) {
    FtuePanelView* panel = Panel();
    if (!panel) return false;
    engine::SceneObject* target = FindHintTarget(param, *panel);
    if (!target) return false;
    // A negative TargetChild, the default, frames the target itself. With TargetChild 2 and
    // SubChildPath "A/B" the node "A/B" below child 2 is framed. If either look-up fails, the
    // error is logged and the target found by name is kept.
    if (param.TargetChild >= 0) {
        engine::Transform* child = target->transform().GetChild(static_cast<size_t>(param.TargetChild));
        if (!child) {
            Debug::LogErrorFormat("[FtuePanel]Can't find obj child, indx is {0}", param.TargetChild);
        } else if (param.SubChildPath.empty()) {
            target = child->sceneObject();
        } else if (engine::Transform* node = child->Find(param.SubChildPath)) {
            target = node->sceneObject();
        } else {
            Debug::LogErrorFormat("[FtuePanel]Can't find obj sub child, indx is {0}, subchild {1}", param.TargetChild,
                                  param.SubChildPath);
        }
    }
    // Goes to the object chosen above, so to the child when one was found, and before the
    // rectangle is checked.
    if (!param.SendMessage.empty()) target->SendMessage(param.SendMessage);
    auto* rect = target->GetComponent<engine::RectTransform>();
    if (!rect) {
        // Without a rectangle there is no hole to click: not a success, the action passes over.
        Debug::LogError("[FtuePanel]Can't find obj rect for hint! " + param.HintTarget);
        return false;
    }
    // A panel without a hint cell passes null here; the mask is still laid over the target.
    BX::FTUE::HintCellView* cell = panel->CurHintCell();
    engine::RectTransform* hint = cell ? cell->CurrentTransform.Get() : nullptr;
    ShowFtueMask(hint, rect, param.HintType != static_cast<int32_t>(BX::FTUE::HintCellType::JUST_CELL), target,
                 param.maskType, false);
    if (isHintCellArr) panel->ShowHintCell(param);
    return true;
}

engine::SceneObject* VarneloFtueHelper::FindHintTarget(const ShowHintParam& param, FtuePanelView& panel) {
    const std::string& name = param.HintTarget;
    if (name.empty()) {
        // An empty name means the panel's free frame, sized and placed from TargetParam, serves as
        // the target.
        engine::RectTransform* frame = panel.HintTarget.Get();
        if (!frame) return nullptr;
        frame->SetSizeDelta({static_cast<float>(param.TargetParam.Width), static_cast<float>(param.TargetParam.Height)});
        frame->SetAnchoredPosition(
            {static_cast<float>(param.TargetParam.PosX), static_cast<float>(param.TargetParam.PosY)});
        return frame->sceneObject();
    }
    // The underscore is part of each prefix, so "HitWorldChild_7" does not match "HitWorld_" and
    // the order of these tests does not matter. Any other text is looked up as a scene object's
    // name.
    if (name.starts_with("HitWorld_")) return PlaceAtScriptPosition("HitTargetWorld", param, panel, true);
    if (name.starts_with("HitWorldChild_")) return PlaceAtScriptPosition("HitWorldChild", param, panel, false);
    if (name.starts_with("HitFurnitureInitId_")) return PlaceAtScriptPosition("HitFurnitureInitId", param, panel, false);
    return engine::Engine::Current().Find(name);
}

// Moves the panel's free frame to a position the scripts work out from the whole HintTarget text.
// Null means that the target is malformed, the scripts gave no usable position, or the panel has
// no frame.
engine::SceneObject* VarneloFtueHelper::PlaceAtScriptPosition(const char* query, const ShowHintParam& param,
                                                              FtuePanelView& panel, bool moveByOffset) {
    int32_t dx = 0, dy = 0;
    if (moveByOffset) {
        // HitWorld_a_b_dx_dy: the offsets are the fourth and fifth parts.
        auto parts = SplitAt(param.HintTarget, '_');
        // "HitWorld_1_2_30_-5" splits into five parts and gives dx 30 and dy -5. A malformed name
        // stops here, before the scripts are asked; parts beyond the fifth are ignored.
        if (parts.size() < 5 || !WholeNumber(parts[3], dx) || !WholeNumber(parts[4], dy)) {
            Debug::LogError("[FtuePanel]Hint target is not HitWorld_a_b_dx_dy: " + param.HintTarget);
            return nullptr;
        }
    }
    const BX::ScriptValue args[] = {std::string(query), param.HintTarget};
    auto answer = Lua::LuaFacade::CallMethodAs<engine::Vector3>(kScriptMethod, args);
    // A zero in any one coordinate counts as no position, not just the zero vector.
    if (!answer || answer->x == 0 || answer->y == 0 || answer->z == 0) return nullptr;
    engine::RectTransform* frame = panel.HintTarget.Get();
    if (!frame) return nullptr;
    frame->SetSizeDelta({static_cast<float>(param.TargetParam.Width), static_cast<float>(param.TargetParam.Height)});
    engine::Transform& t = frame->transform();
    // Keeps the frame's own depth; only x and y come from the scripts.
    t.SetPosition({answer->x, answer->y, t.position().z});
    if (moveByOffset) {
        // Read after SetPosition, because the offsets are added in the frame's local space: local
        // (100, 40) with offsets 30 and -5 becomes (130, 35).
        engine::Vector3 local = t.localPosition();
        t.SetLocalPosition({local.x + static_cast<float>(dx), local.y + static_cast<float>(dy), 0});
    }
    return frame->sceneObject();
}

void VarneloFtueHelper::ShowGuideHand(const std::string& paramText) {
    GuideHandParam param;
    // Tested first, so an unreadable parameter leaves both mask and hand as they were.
    if (!BX::FTUE::Json::FromJson(paramText, param)) {
        Debug::LogErrorFormat("[FtueHelper] The hand parameter is not readable JSON: {0}", paramText);
        return;
    }
    SetMaskObjectActive(false);
    engine::SceneObject* hand = guideHand.Get();
    if (!hand) return;
    hand->SetActive(true);
    hand->transform().SetLocalRotation(engine::Quaternion::Euler(0, 0, static_cast<float>(param.Angle)));
    engine::SceneObject* target = param.Target.empty() ? nullptr : engine::Engine::Current().Find(param.Target);
    // Without a usable target the hand is still shown and turned, but stays where it last was.
    if (!target || !target->GetComponent<engine::RectTransform>()) return;
    // The target's local position is used directly as the hand's, so the two line up only when
    // their parents share the same space.
    engine::Vector3 at = target->transform().localPosition();
    hand->transform().SetLocalPosition(
        {at.x + static_cast<float>(param.OffsetX), at.y + static_cast<float>(param.OffsetY), 0});
}

void VarneloFtueHelper::HideGuideHand() {
    if (engine::SceneObject* hand = guideHand.Get()) hand->SetActive(false);
}

// Each name chooses where the trigger waits. The trigger is shared with whatever will signal it,
// so it stays alive until that holder lets go of it.
void VarneloFtueHelper::SetCallbackTrigger(const std::shared_ptr<CallbackTrigger>& trigger) {
    if (!trigger || trigger->Name.empty()) return;
    if (!sceneObject()->activeSelf()) sceneObject()->SetActive(true);
    const std::string& name = trigger->Name;
    // The closures below may fire after this component is gone, so they hold a handle and test it
    // instead of capturing this.
    const engine::Handle<VarneloFtueHelper> self(this);
    if (name == "WaitForPopupClick") {
        ArmPopupClick(m_Popup.Get(), trigger);
    } else if (name == "WaitForPopup2Click") {
        ArmPopupClick(m_Popup2.Get(), trigger);
    } else if (name == "WaitForNpcDialogFinish") {
        // A single slot: arming a second trigger of this kind replaces the one still waiting.
        NpcDialogFinish = [self, trigger] {
            // Locals first: forgetting the slot destroys this closure, captures included.
            const auto completion = trigger;
            if (VarneloFtueHelper* h = self.Get()) {
                h->ClearMaskClicks();
                h->ClearMaskPresses();
                h->NpcDialogFinish = nullptr;
            }
            RunTrigger(completion);
        };
    } else if (name == "WaitForCameraMoveFinish") {
        CameraMoveFinish = [self, trigger] {
            const auto completion = trigger;
            if (VarneloFtueHelper* h = self.Get()) {
                h->CameraMoveFinish = nullptr;
                h->ClearMaskClicks();
                h->ClearMaskPresses();
            }
            RunTrigger(completion);
        };
    } else if (name == "WaitForDialogShowComplete") {
        // A list, not a slot, so several dialogs can be awaited together; the trigger's Param is
        // the popup name to match.
        DialogShowCompleteCallback.push_back(trigger);
        ClearMaskClicks();
    } else if (name == "WaitForDialogHideComplete") {
        DialogHideCompleteCallback.push_back(trigger);
        ClearMaskClicks();
    } else if (name == "WaitForClickInsideHintArea") {
        // Uses nothing of the helper, so the closure captures only the trigger.
        if (IFtueMask* mask = Mask()) mask->SetCallback(nullptr, [trigger] { RunTrigger(trigger); });
    } else if (name == "WaitForPointerDownOutside") {
        IFtueMask* mask = Mask();
        engine::SceneObject* o = mask ? mask->MaskObject() : nullptr;
        if (o && o->activeInHierarchy()) mask->SetCallback([] {}, [] {});
    } else if (name == "WaitForTime") {
        ClearMaskClicks();
        ClearMaskPresses();
        // The wait runs as a coroutine and this call returns at once. A Param of "1.5" finishes
        // the action after 1.5 seconds.
        StartCoroutine(WaitThenRun(BX::Yield::YieldHelper::GetWaitForSeconds(ParseSeconds(trigger->Param)), trigger));
    } else if (name == "DirectFinish") {
        ClearMaskClicks();
        ClearMaskPresses();
        // The completion runs inside this call, so the caller must have its own state in order
        // before arming the trigger.
        RunTrigger(trigger);
    } else if (name == "Battle_DirectFinish") {
        // Completes at once like "DirectFinish", but leaves the mask's callbacks in place.
        RunTrigger(trigger);
    } else if (name == "WaitForMoveFinish") {
        ClearMaskClicks();
        ClearMaskPresses();
    } else if (name == "WaitForHeroUpdateLevel") {
        ClearMaskClicks();
    }
}

void VarneloFtueHelper::ArmPopupClick(FtuePopupComponent* popup, const std::shared_ptr<CallbackTrigger>& trigger) {
    if (!popup) return;
    const engine::Handle<VarneloFtueHelper> self(this);
    const engine::Handle<FtuePopupComponent> shown(popup);
    // The popup is hidden and the mask switched off before the completion runs; the other way
    // round, a popup or mask shown by the next action would be hidden again.
    popup->SetClick([self, shown, trigger] {
        if (FtuePopupComponent* p = shown.Get()) p->sceneObject()->SetActive(false);
        if (VarneloFtueHelper* h = self.Get()) h->SetMaskObjectActive(false);
        RunTrigger(trigger);
    });
}

void VarneloFtueHelper::RunTrigger(const std::shared_ptr<CallbackTrigger>& trigger) {
    if (!trigger || !trigger->Callback) return;
    auto completion = trigger->Callback;  // the completion may re-arm the trigger's slot
    completion();
}

void VarneloFtueHelper::OnNpcDialogFinish() {
    // Moving the function out lets it run safely while it clears its own slot. The explicit null
    // is needed because a moved-from std::function has no specified content.
    Callback run = std::move(NpcDialogFinish);
    NpcDialogFinish = nullptr;
    if (run) run();
}

// Finishes one trigger per signal, the earliest armed with this Param. With "A", "B", "A" waiting,
// a signal "A" leaves "B" and "A".
void VarneloFtueHelper::FinishFrom(std::vector<std::shared_ptr<CallbackTrigger>>& list, const std::string& param) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if ((*it)->Param != param) continue;
        auto trigger = std::move(*it);
        // Removed before it runs, because the completion may add to the same list. That could
        // invalidate the iterator, so the loop returns straight after.
        list.erase(it);
        RunTrigger(trigger);
        return;
    }
}

void VarneloFtueHelper::OnPopUpShowFinish(const std::string& popupName) {
    FinishFrom(DialogShowCompleteCallback, popupName);
}

void VarneloFtueHelper::OnPopUpHideFinish(const std::string& popupName) {
    FinishFrom(DialogHideCompleteCallback, popupName);
}

bool VarneloFtueHelper::IsGuideByName(const std::string& name) const {
    FtueManager* manager = FtueManager::Existing();
    if (!manager) return false;
    // Searches only the manager's non-sequential sections; a sequential one gives false, as does a
    // manager that does not exist yet.
    for (const auto& s : manager->NonSeqFtueList)
        if (s && s->Name == name) return true;
    return false;
}

void VarneloFtueHelper::SyncFtueAction(const std::string& actionName) {
    // The base class handles the action first, then the scripts hear of it.
    FtueHelper::SyncFtueAction(actionName);
    CallScriptMethod("OnSyncFtueAction", actionName);
}

// Applies to every helper in the process. An empty function brings back the built-in wait.
void VarneloFtueHelper::SetSleeper(Sleeper sleeper) { SleeperSlot() = std::move(sleeper); }

void VarneloFtueHelper::Delay(int milliSecond) {
    if (const Sleeper& sleeper = SleeperSlot()) {
        // The sleeper replaces the wait entirely and gets the number as passed, sign included.
        sleeper(milliSecond);
        return;
    }
    // Holds the thread without yielding until the tick counter has moved far enough.
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    // A negative time waits for its magnitude, so -500 holds for 500 ms. Widening to 64 bits
    // before negating keeps the smallest int from overflowing.
    const auto span = std::chrono::milliseconds(milliSecond < 0 ? -static_cast<int64_t>(milliSecond) : milliSecond);
    while (Clock::now() - start < span) {
    }
}

IFtueMask* VarneloFtueHelper::Mask() const {
    // Goes through the panel interface and not Panel(), so a panel of another type can still
    // supply its mask.
    BX::FTUE::IFtuePanelView* panel = CurrentFtuePanel();
    return panel ? panel->FtueMask() : nullptr;
}

void VarneloFtueHelper::ResetMaskHole(bool clickThrough) {
    if (IFtueMask* mask = Mask()) mask->SetRectangleMask(nullptr, nullptr, clickThrough, nullptr, false, kHoleScale);
}

void VarneloFtueHelper::SetMaskObjectActive(bool active) {
    IFtueMask* mask = Mask();
    if (engine::SceneObject* o = mask ? mask->MaskObject() : nullptr) o->SetActive(active);
}

void VarneloFtueHelper::ClearMaskClicks() {
    // Clicks and pointer presses are separate pairs of callbacks; clearing one pair here leaves
    // the other armed.
    if (IFtueMask* mask = Mask()) mask->SetCallback(nullptr, nullptr);
}

void VarneloFtueHelper::ClearMaskPresses() {
    if (IFtueMask* mask = Mask()) mask->SetPointerDownCallback(nullptr, nullptr);
}

}  // namespace varnelo::FTUE
