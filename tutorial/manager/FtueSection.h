#pragma once
// A tutorial section: one row of the section table with its actions, and the steps that
// walk them. Sections are long-lived objects of the loader's section list; the manager
// (FtueManager) holds them in its pending and completed sets and runs one at a time.
//
// Every call into the game's helper goes through the manager's helper; a missing manager
// or helper makes the call a no-op (see FtueManager.h for the logs).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tutorial/data/FtueTypes.h"

namespace BX::FTUE {

class FtueHelper;

class FtueSection final : public FtueAction {
public:
    std::string Name;  // unique; also the name of its action table
    int32_t SeqType = 0;  // 0: sequential
    int32_t LevelLimit = 0;  // read by no operation
    int32_t CurrentStep = 0;  // ID of the action entered or passed over last; 0 before the first
    std::shared_ptr<FtueAction> CurrentAction;
    std::optional<std::vector<std::string>> PreFtues;  // prerequisite section names
    std::string NextFtue;  // started when this non-sequential section ends
    FtueActionList ActionList;  // in row order; index = ID - 1
    FtueActionList FinishedActionList;  // passed in this run, in order
    std::shared_ptr<FtueSectionTag> Tag;  // saved progress, attached by the manager

    bool IsSeqFtue() const { return SeqType == 0; }
    FtueHelper* ftueHelper() const;

    // Back to its first state, actions refilled from the loader's cache, tag cleared.
    void Reset();
    // Acts only on a section not started: enters the saved step (isJumpAction) or the first.
    void Start(bool isJumpAction);
    // The step of the step record for the manager's current section name; 1 for none.
    int32_t GetLocalActionID() const;
    // Resumes at the action of that ID. An ID that names no action, or an action saved as
    // skipped, goes on as NextAction does.
    void JumpAcition(int32_t ActionID);
    // Selects and enters the next action, or ends the section.
    void NextAction();
    // The section's step: moves on once the current action has finished.
    void Update();
    void EnterAction(const std::shared_ptr<FtueAction>& action);
    void EndAction(const std::shared_ptr<FtueAction>& action);

private:
    void End();
    // The jump target of an action as a position + 1, or 0: a JumpID that names no
    // action of this section is logged and counts as none.
    int32_t ValidJump(const FtueAction& action) const;
    // The saved tag value of an action: the last matching entry, 0 for none.
    int32_t SavedTagOf(int32_t actionId) const;
};

}  // namespace BX::FTUE
