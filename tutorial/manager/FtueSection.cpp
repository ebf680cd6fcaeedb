#include "tutorial/manager/FtueSection.h"

#include <string>

#include "foundation/debug/Debug.h"
#include "foundation/text/IntParse.h"
#include "platform/engine/PlayerPreferences.h"
#include "tutorial/data/FtueDataLoader.h"
#include "tutorial/manager/FtueHelper.h"
#include "tutorial/manager/FtueManager.h"

namespace BX::FTUE {
namespace {

// Counts every entry of an action. A start command that enters another action (the
// action finished itself, or the scripts jumped) changes it, so the outer entry knows its
// trigger would be stale.
uint64_t s_entries = 0;

FtueManager* Manager() { return FtueManager::Existing(); }

}  // namespace

FtueHelper* FtueSection::ftueHelper() const {
    FtueManager* m = Manager();
    return m ? m->ftueHelper() : nullptr;
}

void FtueSection::Reset() {
    CurrentStep = 0;
    CurrentAction = nullptr;
    State.SetState(FtueActionState::NOT_START);
    FinishedActionList.clear();
    const FtueActionList& actions = FtueDataLoader::GetFtueActionData(Name);
    ActionList.assign(actions.begin(), actions.end());
    for (const auto& a : ActionList) a->State.SetState(FtueActionState::NOT_START);
    // The same tag object the manager's collection holds: the next save writes it cleared.
    if (Tag) {
        Tag->ActionTags.clear();
        Tag->IsFinish = false;
    }
}

void FtueSection::Start(bool isJumpAction) {
    if (!State.NotStart()) return;
    State.SetState(FtueActionState::IN_PROGRESS);
    if (isJumpAction)
        JumpAcition(GetLocalActionID());
    else
        NextAction();
}

int32_t FtueSection::GetLocalActionID() const {
    std::string record = engine::PlayerPreferences::GetString(
        FtueDataLoader::GetPlayerSavedKey(FtueManager::TOTAL_FTUE_ACTION_TAG));
    size_t hash = record.find('#');
    if (hash == std::string::npos || record.find('#', hash + 1) != std::string::npos) return 1;
    FtueManager* m = Manager();
    const std::string& current = m ? m->CurrentSectionName : std::string();
    if (std::string_view(record).substr(0, hash) != current) return 1;
    int32_t step = 0;
    Text::IntParse::TryParseInt32(std::string_view(record).substr(hash + 1), step);
    return step;
}

void FtueSection::End() {
    if (FtueManager* m = Manager()) m->CurrentActionName = std::nullopt;
    State.SetState(FtueActionState::FINISHED);
}

int32_t FtueSection::ValidJump(const FtueAction& action) const {
    int32_t jump = action.JumpID;
    if (jump == 0) return 0;
    if (jump < 1 || static_cast<size_t>(jump) > ActionList.size()) {
        Debug::LogErrorFormat("[FtueManger] Jump id {0} of action {1} section {2} names no action; ignored", jump,
                              action.ID, Name);
        return 0;
    }
    return jump;
}

int32_t FtueSection::SavedTagOf(int32_t actionId) const {
    int32_t value = 0;
    if (Tag)
        for (const auto& t : Tag->ActionTags)
            if (t.ActionId == actionId) value = t.Tag;
    return value;
}

void FtueSection::JumpAcition(int32_t ActionID) {
    if (static_cast<size_t>(CurrentStep) >= ActionList.size()) {
        End();
        return;
    }
    std::shared_ptr<FtueAction> found;
    for (const auto& a : ActionList)
        if (a->ID == ActionID) {
            found = a;
            break;
        }
    // A step record that names no action of this section goes on with the next action
    // (waiting on an action nobody finishes would stall the tutorial).
    if (!found) {
        NextAction();
        return;
    }
    CurrentAction = found;
    CurrentStep = found->ID;
    // A resumed action saved as skipped is passed over as NextAction passes it.
    if (SavedTagOf(found->ID) == static_cast<int32_t>(FtueTagType::SKIP_TAG)) {
        FinishedActionList.push_back(found);
        NextAction();
        return;
    }
    EnterAction(found);
}

void FtueSection::NextAction() {
    const size_t count = ActionList.size();
    int32_t jump = CurrentAction ? ValidJump(*CurrentAction) : 0;
    if (static_cast<size_t>(CurrentStep) >= count && jump == 0) {
        End();
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) jump = CurrentAction ? ValidJump(*CurrentAction) : 0;
        std::shared_ptr<FtueAction> taken;
        if (CurrentAction && jump >= 1) {
            CurrentAction->State.SetState(FtueActionState::NOT_START);
            taken = ActionList[static_cast<size_t>(jump - 1)];
        } else if (CurrentStep >= 0 && static_cast<size_t>(CurrentStep) < count) {
            taken = ActionList[static_cast<size_t>(CurrentStep)];
        } else {
            // An action number beyond the table (numbers that are not positions): past the end.
            End();
            return;
        }
        CurrentAction = taken;
        bool skip = false;
        if (Tag && !Tag->ActionTags.empty())
            skip = SavedTagOf(taken->ID) == static_cast<int32_t>(FtueTagType::SKIP_TAG);
        if (!skip) {
            FtueHelper* helper = ftueHelper();
            skip = helper && helper->CheckNeedSkipAction(taken->PreActionTrigger ? &*taken->PreActionTrigger : nullptr);
        }
        if (!skip) {
            CurrentStep = taken->ID;
            EnterAction(taken);
            break;
        }
        FinishedActionList.push_back(taken);
        CurrentStep = taken->ID;
        if (static_cast<size_t>(CurrentStep) == count) {
            End();
            return;
        }
    }
    // Written after EnterAction returned, from the values of now: when the entered action
    // finished and the section moved on inside it, the last record still holds the latest step.
    FtueManager* m = Manager();
    std::string record = (m ? m->CurrentSectionName : std::string()) + "#" + std::to_string(CurrentStep);
    engine::PlayerPreferences::SetString(FtueDataLoader::GetPlayerSavedKey(FtueManager::TOTAL_FTUE_ACTION_TAG), record);
}

void FtueSection::Update() {
    if (!CurrentAction || !CurrentAction->State.IsFinished()) return;
    std::shared_ptr<FtueAction> finished = CurrentAction;
    FinishedActionList.push_back(finished);
    EndAction(finished);
    NextAction();
}

void FtueSection::EnterAction(const std::shared_ptr<FtueAction>& action) {
    FtueManager* m = Manager();
    if (m) m->CurrentActionName = action->StartAction.Name;
    if (action->NextActionTrigger) {
        std::weak_ptr<FtueAction> weak = action;
        action->NextActionTrigger->Callback = [weak] {
            if (auto a = weak.lock()) a->State.SetState(FtueActionState::FINISHED);
            if (FtueManager* manager = FtueManager::Existing()) manager->BXFixedUpdate();
        };
    }
    FtueHelper* helper = ftueHelper();
    if (!helper) {
        Debug::LogErrorFormat("[FtueManger] No ftue helper to run action {0} section {1}", action->ID, Name);
        return;
    }
    uint64_t entry = ++s_entries;
    helper->PrepareForAction(action);
    helper->DoAction(action->StartAction, action->PreDelayTime);
    // An action that finished inside its own start command (or was left for another)
    // arms nothing: its trigger would replace the one of the action now current.
    if (entry != s_entries || action->State.IsFinished()) return;
    if ((helper = ftueHelper())) helper->SetCallbackTrigger(action->NextActionTrigger);
}

void FtueSection::EndAction(const std::shared_ptr<FtueAction>& action) {
    if (FtueHelper* helper = ftueHelper()) {
        helper->DoAction(action->FinishAction, 0);
        if ((helper = ftueHelper())) helper->SyncFtueAction(Name + "_" + std::to_string(action->ID));
    }
    if (action->RecordTag == 0 || !Tag) return;
    FtueActionTag* existing = nullptr;
    for (auto& t : Tag->ActionTags)
        if (t.ActionId == action->ID) {
            existing = &t;
            break;
        }
    if (existing) {
        Debug::LogErrorFormat("[FtueManger] Duplicate action tag for action id {0} section {1}", action->ID, Name);
        existing->Tag = action->RecordTag;
    } else {
        Tag->ActionTags.push_back({action->ID, action->RecordTag});
    }
    if (action->RecordTag == static_cast<int32_t>(FtueTagType::END_SECTION_TAG)) Tag->IsFinish = true;
    if (FtueManager* m = Manager()) m->SaveSectionTag(*this);
}

}  // namespace BX::FTUE
