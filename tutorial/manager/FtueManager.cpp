/*
 * Keeps the tutorial's sections in pending and completed lists, split by sequential and
 * non-sequential kind, and runs one section at a time. InitData must come first: it sorts the
 * loaded sections by their saved tags, and CheckFirstFtue then picks where to resume. A started
 * section leaves its pending list and becomes CurrentSection, which the fixed update drives until
 * it finishes, is saved and filed as completed, and may hand over to a next one. Ordinary starts
 * need the helper's consent, and saves are passed on to it.
 */
#include "tutorial/manager/FtueManager.h"

#include <algorithm>

#include "foundation/debug/Debug.h"
#include "platform/engine/PlayerPreferences.h"
#include "tutorial/data/FtueDataLoader.h"
#include "tutorial/data/FtueJson.h"

namespace BX::FTUE {
namespace {

using Prefs = engine::PlayerPreferences;

std::string SavedKey(const char* key) { return FtueDataLoader::GetPlayerSavedKey(key); }

template <class List>
auto FindNamed(List& list, std::string_view name) {
    return std::find_if(list.begin(), list.end(), [&](const auto& s) { return s->Name == name; });
}

// The helper is asked in between finding a section and taking it, so it is taken by
// identity, not by position.
template <class List>
void RemoveFrom(List& list, const std::shared_ptr<FtueSection>& section) {
    auto it = std::find(list.begin(), list.end(), section);
    if (it != list.end()) list.erase(it);
}

}  // namespace

std::shared_ptr<FtueSectionTag> SectionTagTable::Find(std::string_view name) const {
    for (const auto& t : tags_)
        if (t->SectionName == name) return t;
    return nullptr;
}

// A tag with a known section name replaces the old one in its place, so of two saved tags with the
// same name the later one counts.
void SectionTagTable::Put(const std::shared_ptr<FtueSectionTag>& tag) {
    for (auto& t : tags_)
        if (t->SectionName == tag->SectionName) {
            t = tag;
            return;
        }
    tags_.push_back(tag);
}

void FtueManager::RemoveOnDestroyHandler(const DestroyHandler& handler) {
    auto it = std::find(onDestroyHandler.begin(), onDestroyHandler.end(), handler);
    if (it != onDestroyHandler.end()) onDestroyHandler.erase(it);
}

void FtueManager::OnEnable() {
    if (auto* driver = FrameDriver::BXFrameDriver::Instance()) driver->Register(this);
}

void FtueManager::OnDisable() {
    if (auto* driver = FrameDriver::BXFrameDriver::Existing()) driver->Unregister(this);
}

void FtueManager::OnDestroy() {
    if (CurrentSection && !onDestroyHandler.empty()) {
        std::string section = CurrentSection->Name;
        std::string action = CurrentSection->CurrentAction ? std::to_string(CurrentSection->CurrentAction->ID) : "Unknown";
        // The handlers are called from a copy, so one that removes itself with
        // RemoveOnDestroyHandler does not disturb the loop.
        auto handlers = onDestroyHandler;
        for (const auto& h : handlers)
            if (h) h(section, action);
    }
    mInstance = nullptr;
}

void FtueManager::ClearSets() {
    NonSeqFtueList.clear();
    SequencedFtueList.clear();
    CompletedNonSeqList.clear();
    CompletedSeqList.clear();
    TotalSectionTags.Clear();
    NonRecordedSectionTags.Clear();
}

// With checkRecord false the running section and its name are kept and no saved record is read, so
// the tag table stays empty.
void FtueManager::InitData(bool checkRecord, int32_t SectionTag) {
    ClearSets();
    if (checkRecord) {
        CurrentSection = nullptr;
        CurrentSectionName.clear();
        std::string saved = Prefs::GetString(SavedKey(TOTAL_FTUE_SECTION_TAG));
        FtueSectionTagCollection collection;
        if (!saved.empty() && !Json::FromJson(saved, collection)) {
            Debug::LogErrorFormat("[FtueManger] Saved ftue progress is not readable, counted as none: {0}", saved);
            collection = {};
        }
        for (const auto& tag : collection.SectionTags) TotalSectionTags.Put(tag);
        CurrentSectionName = collection.CurrentSectionName;
    }
    const auto& sections = FtueDataLoader::FtueSectionList();
    if (SectionTag < -1) {
        Debug::LogErrorFormat("[FtueManger] Section tag {0} is out of range; ignored", SectionTag);
        SectionTag = -1;
    }
    // SectionTag serves as a list position here and as an ID limit below; -1 means none. With five
    // sequential sections whose IDs match positions 0 to 4, a value of 2 names the third section
    // and marks IDs 0, 1 and 2 finished, so CheckFirstFtue goes on with ID 3.
    if (SectionTag != -1 && static_cast<size_t>(SectionTag) < sections.size())
        CurrentSectionName = sections[static_cast<size_t>(SectionTag)]->Name;
    for (const auto& section : sections) {
        std::shared_ptr<FtueSectionTag> saved = TotalSectionTags.Find(section->Name);
        if (saved) {
            section->Tag = saved;
        } else {
            section->Tag = std::make_shared<FtueSectionTag>();
            section->Tag->SectionName = section->Name;
        }
        if ((SectionTag != -1 && section->ID <= SectionTag) || (saved && saved->IsFinish))
            section->State.SetState(FtueActionState::FINISHED);
        // The running section (kept when checkRecord is false) stays where it is: in one
        // place only, never also pending.
        if (section == CurrentSection) continue;
        if (section->State.IsFinished()) {
            (section->IsSeqFtue() ? CompletedSeqList : CompletedNonSeqList).push_back(section);
            // Sections are filed one by one, so the total is reached at the last one at the
            // earliest. A running section is skipped above and keeps the count short.
            if (CompletedCount() >= sections.size()) {
                FtueHelper* helper = ftueHelper();
                if (helper && helper->OnFtueComplete) helper->OnFtueComplete();
            }
        } else if (section->IsSeqFtue()) {
            SequencedFtueList.push_back(section);
        } else {
            NonSeqFtueList.push_back(section);
        }
    }
}

void FtueManager::CheckFirstFtue(bool isJumpAction) {
    if (CurrentSectionName.empty()) {
        StartNextFtue();
    } else if (IsFtueInNotCompletedNonSeq(CurrentSectionName)) {
        // StartFtue takes the name by reference and Begin rewrites CurrentSectionName during that
        // call, so a copy is passed.
        std::string name = CurrentSectionName;
        StartFtue(false, name, false, false, isJumpAction);
    } else {
        // An interrupted sequential section needs no search by name: the finished ones were filed
        // as completed, so the front of the queue is the one to resume.
        StartFtue(true, "", false, false, isJumpAction);
    }
}

bool FtueManager::StartFtue(bool isSequence, const std::string& ftueName, bool ignoreComplete, bool ignoreLevel,
                            bool isJumpAction) {
    if (CurrentSection) return false;
    // The refill comes before the other checks, so a start refused further down still leaves the
    // section reset and pending.
    if (ignoreComplete) RefillNonSeqFtueIfComplete(ftueName);
    FtueHelper* helper = ftueHelper();
    SectionPtr section;
    if (isSequence) {
        if (SequencedFtueList.empty()) return false;
        section = SequencedFtueList.front();
    } else {
        auto it = FindNamed(NonSeqFtueList, ftueName);
        if (it == NonSeqFtueList.end()) return false;
        section = *it;
    }
    // Every start asks the helper; without one no section can run its actions.
    if (!helper) {
        Debug::LogErrorFormat("[FtueManger] No ftue helper, section {0} not started", section->Name);
        return false;
    }
    if (!helper->CanFtueBeStarted(*section, *this, isSequence ? false : ignoreLevel)) return false;
    RemoveFrom(SequencedFtueList, section);
    RemoveFrom(NonSeqFtueList, section);
    // Set before Begin, so a StartFtue called while the section is starting is refused.
    CurrentSection = section;
    Begin(section, isJumpAction);
    return true;
}

// The name is set before the start, so the step record written while the section starts,
// and the record it resumes from, both name the section being started.
void FtueManager::Begin(const SectionPtr& section, bool isJumpAction) {
    CurrentSectionName = section->Name;
    section->Start(isJumpAction);
}

// Restarts the running section when the names match, otherwise abandons it for a pending one of
// the same kind. CanFtueBeStarted is not asked. With A running and B, C, D queued, a jump to C
// files A as completed, takes B and C off the queue and leaves D; B enters no completed list.
bool FtueManager::JumpToSelectedSection(const std::string& sectionName, bool saveTheJumpedSection) {
    if (sectionName.empty() || !CurrentSection) return false;
    SectionPtr running = CurrentSection;
    if (running->Name != sectionName) {
        // The target must be pending among the sections of the running one's kind; else
        // nothing changes (no queue drained, no section abandoned).
        SectionPtr target;
        if (running->IsSeqFtue()) {
            auto it = FindNamed(SequencedFtueList, sectionName);
            if (it == SequencedFtueList.end()) return false;
            target = *it;
        } else {
            auto it = FindNamed(NonSeqFtueList, sectionName);
            if (it == NonSeqFtueList.end()) return false;
            target = *it;
        }
        if (running->Tag) running->Tag->IsFinish = true;
        // Saved while the target is still queued, so a sequential section is not reported as the
        // end of the sequence.
        if (saveTheJumpedSection) SaveSectionTag(*running);
        if (running->IsSeqFtue()) {
            CompletedSeqList.push_back(running);
            while (!SequencedFtueList.empty()) {
                SectionPtr s = SequencedFtueList.front();
                SequencedFtueList.pop_front();
                if (s == target) break;
            }
        } else {
            CompletedNonSeqList.push_back(running);
            RemoveFrom(NonSeqFtueList, target);
        }
        CurrentSection = target;
        CheckAllComplete();
    }
    Begin(CurrentSection, true);
    return true;
}

FtueManager::SectionPtr FtueManager::FindCompletedFtue(std::string_view name, FtueSequenceType type) const {
    const auto& list = type == FtueSequenceType::IS_SEQUENCE ? CompletedSeqList : CompletedNonSeqList;
    auto it = FindNamed(list, name);
    return it == list.end() ? nullptr : *it;
}

bool FtueManager::IsFtueInNotCompletedNonSeq(Text::NullableText name) const {
    if (name.IsNull()) return false;
    return FindNamed(NonSeqFtueList, name.View()) != NonSeqFtueList.end();
}

bool FtueManager::RefillNonSeqFtueIfComplete(std::string_view name) {
    auto it = FindNamed(CompletedNonSeqList, name);
    if (it == CompletedNonSeqList.end()) return false;
    SectionPtr section = *it;
    section->Reset();
    CompletedNonSeqList.erase(it);
    NonSeqFtueList.push_back(section);
    return true;
}

std::optional<std::string> FtueManager::CurrentActionStartName() const {
    if (!CurrentSection || !CurrentSection->CurrentAction) return std::nullopt;
    return CurrentSection->CurrentAction->StartAction.Name;
}

void FtueManager::SaveSectionTag(FtueSection& section) {
    const std::shared_ptr<FtueSectionTag>& tag = section.Tag;
    if (!tag || tag->ActionTags.empty()) return;
    // The table holds the section's own tag object, so later changes to it reach the next save
    // without another Put.
    if (!TotalSectionTags.Find(tag->SectionName)) TotalSectionTags.Put(tag);
    FtueSectionTagCollection collection{section.Name, TotalSectionTags.values()};
    std::string json = Json::ToJson(collection);
    if (!json.empty()) {
        Prefs::SetString(SavedKey(TOTAL_FTUE_SECTION_TAG), json);
        Prefs::Save();
    }
    // The running section has already left the queue, so an empty queue means it was the last
    // sequential one. A save in mid-section gives false because IsFinish is not yet set.
    bool isEndOfSeqFtue = section.IsSeqFtue() && tag->IsFinish && SequencedFtueList.empty();
    if (FtueHelper* helper = ftueHelper()) helper->SyncFtueSectionTag(json, isEndOfSeqFtue);
}

void FtueManager::ClearData() {
    ClearSets();
    CurrentSection = nullptr;
    CurrentSectionName.clear();
    // InitData files sections by their state, so without this reset finished ones would go
    // straight back to the completed lists.
    for (const auto& s : FtueDataLoader::FtueSectionList()) s->Reset();
}

void FtueManager::CheckAllComplete() {
    if (CompletedCount() < FtueDataLoader::FtueSectionList().size()) return;
    FtueHelper* helper = ftueHelper();
    if (helper && helper->OnFtueComplete) helper->OnFtueComplete();
}

void FtueManager::BXFixedUpdate() {
    SectionPtr section = CurrentSection;
    if (!section) return;
    if (section->State.IsFinished()) {
        // The order matters from here: the finish mark must precede the save to be recorded,
        // CurrentSection must be cleared because StartFtue refuses while it is set, and the
        // section must be filed before the next start so that it counts as a prerequisite there.
        if (section->Tag) section->Tag->IsFinish = true;
        SaveSectionTag(*section);
        CurrentSection = nullptr;
        if (!section->IsSeqFtue()) {
            CompletedNonSeqList.push_back(section);
            // A non-sequential section without NextFtue starts nothing, even if sequential ones
            // are waiting.
            if (!section->NextFtue.empty()) StartFtue(false, section->NextFtue, false, false, false);
        } else {
            CompletedSeqList.push_back(section);
            if (!SequencedFtueList.empty()) StartNextFtue();
        }
        CheckAllComplete();
    } else if (section->State.IsInProgress()) {
        section->Update();
    }
}

}  // namespace BX::FTUE
