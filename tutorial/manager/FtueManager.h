#pragma once
// The tutorial engine: a component singleton on the shared host object that the scripts
// drive. It keeps the sections still to be played in two pending sets (the queue of
// sequential sections in table order, the list of non-sequential ones that start only on
// request), runs one section at a time, records progress tags and saves them in the
// player preferences, and moves on through the game's helper (FtueHelper).
//
// A completion trigger finishes its action through a callback that runs the tick at
// once; the tick also runs at every fixed step while the manager is enabled (frame
// driver), and catches every other change. Callbacks nest: an action that finishes while
// it is entered makes the engine end it and enter the next before the outer entry has
// returned (at most once per action of the section).
//
// Saved progress (each key followed by the player number, FtueDataLoader::GetPlayerSavedKey):
//   TOTAL_FTUE_SECTION_TAG         the tag collection as compact JSON, flushed on every save
//   NOT_RECORDED_FTUE_SECTION_TAG  "1" while the server has not recorded the last save
//   TOTAL_FTUE_ACTION_TAG          "<section>#<step>", written at every step, not flushed
// Main thread only.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/events/Action.h"
#include "foundation/framedriver/BXFrameDriver.h"
#include "foundation/singleton/SingletonManager.h"
#include "foundation/text/NullableText.h"
#include "tutorial/data/FtueTypes.h"
#include "tutorial/manager/FtueHelper.h"
#include "tutorial/manager/FtueSection.h"

namespace BX::FTUE {

// Section name -> tag, in insertion order; putting a tag under a name already present
// replaces it in place.
class SectionTagTable {
public:
    std::shared_ptr<FtueSectionTag> Find(std::string_view name) const;
    void Put(const std::shared_ptr<FtueSectionTag>& tag);
    void Clear() { tags_.clear(); }
    size_t size() const { return tags_.size(); }
    const std::vector<std::shared_ptr<FtueSectionTag>>& values() const { return tags_; }

private:
    std::vector<std::shared_ptr<FtueSectionTag>> tags_;
};

class FtueManager final : public SingletonManager<FtueManager>, public FrameDriver::IBXFixedUpdate {
public:
    static constexpr const char* TOTAL_FTUE_SECTION_TAG = "Total_Ftue_Section_Tag";
    static constexpr const char* NOT_RECORDED_FTUE_SECTION_TAG = "Not_Recorded_Ftue_Section_Tag";
    static constexpr const char* TOTAL_FTUE_ACTION_TAG = "TOTAL_FTUE_ACTION_TAG";

    using SectionPtr = std::shared_ptr<FtueSection>;
    // (section name, action number or "Unknown")
    using DestroyHandler = Action<const std::string&, const std::string&>;

    std::vector<SectionPtr> NonSeqFtueList;   // non-sequential, not completed, not running
    std::deque<SectionPtr> SequencedFtueList;  // sequential, not completed, not running, table order
    SectionPtr CurrentSection;                 // the running section
    std::string CurrentSectionName;            // started or restored last; kept after it ends
    std::optional<std::string> CurrentActionName = std::string();  // absent after a section's last action
    std::vector<SectionPtr> CompletedNonSeqList;
    std::vector<SectionPtr> CompletedSeqList;
    SectionTagTable TotalSectionTags;        // every tag loaded or saved: the saved collection
    SectionTagTable NonRecordedSectionTags;  // cleared with the others, never filled

    void AddOnDestroyHandler(DestroyHandler handler) { onDestroyHandler.push_back(std::move(handler)); }
    void RemoveOnDestroyHandler(const DestroyHandler& handler);

    FtueHelper* ftueHelper() const { return ftueHelper_.Get(); }
    void SetFtueHelper(FtueHelper* helper) { ftueHelper_ = helper; }

    // Rebuilds the pending and completed sets from the tables and the saved progress.
    // checkRecord reads the saved collection (unreadable JSON counts as none); a
    // SectionTag other than -1 counts the sections numbered up to it as finished.
    void InitData(bool checkRecord, int32_t SectionTag);
    // Starts the section to continue with after InitData.
    void CheckFirstFtue(bool isJumpAction);
    bool StartNextFtue() { return StartFtue(true, "", false, false, false); }
    // Starts the head of the queue (isSequence) or the named non-sequential section.
    // Refused while a section runs, without a helper, when the section is not pending or
    // when no prerequisite is complete.
    bool StartFtue(bool isSequence, const std::string& ftueName, bool ignoreComplete, bool ignoreLevel,
                   bool isJumpAction);
    // Abandons the running section for a pending one of the same kind (or restarts the
    // jump into the running one). Without a running section, or with a target that is
    // not pending, false and nothing changes.
    bool JumpToSelectedSection(const std::string& sectionName, bool saveTheJumpedSection);
    SectionPtr FindCompletedFtue(std::string_view name, FtueSequenceType type) const;
    bool IsFtueInNotCompletedNonSeq(Text::NullableText name) const;
    // Makes a completed non-sequential section pending again.
    bool RefillNonSeqFtueIfComplete(std::string_view name);
    std::optional<std::string> CurrentActionStartName() const;
    void SaveSectionTag(FtueSection& section);
    // Forgets all progress in memory (the saved progress stays).
    void ClearData();
    void BXFixedUpdate() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    // Raises OnDestroyHandler when a section runs; logs nothing.
    void OnDestroy() override;

private:
    size_t CompletedCount() const { return CompletedNonSeqList.size() + CompletedSeqList.size(); }
    void CheckAllComplete();
    // Empties both pending sets, both completed lists and both tag tables.
    void ClearSets();
    void Begin(const SectionPtr& section, bool isJumpAction);

    std::vector<DestroyHandler> onDestroyHandler;
    engine::Handle<FtueHelper> ftueHelper_;
};

}  // namespace BX::FTUE
