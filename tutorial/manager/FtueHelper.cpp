/*
 * Gives the tutorial helper its default behaviour: showing the panel and its mask, deciding
 * whether a section may start, and keeping saved progress in step with the server. The panel calls
 * step aside while the manager has a running section. Progress passes through two saved
 * preferences, the collection text and a "1" flag for text still to be recorded by the server. A
 * save raises the flag before it reaches the optional network link, and a later sync check reads
 * both to choose which copy stays.
 */
#include "tutorial/manager/FtueHelper.h"

#include "foundation/debug/Debug.h"
#include "platform/engine/PlayerPreferences.h"
#include "tutorial/data/FtueDataLoader.h"
#include "tutorial/data/FtueJson.h"
#include "tutorial/manager/FtueManager.h"

namespace BX::FTUE {
namespace {

using Prefs = engine::PlayerPreferences;

bool SectionRuns() {
    FtueManager* m = FtueManager::Existing();
    return m && m->CurrentSection;
}

// The collection in a JSON text, or nothing for an empty or unreadable text (logged).
std::optional<FtueSectionTagCollection> ReadCollection(const std::string& text, const char* whose) {
    if (text.empty()) return std::nullopt;
    FtueSectionTagCollection c;
    if (Json::FromJson(text, c)) return c;
    Debug::LogErrorFormat("[FtueHelper] The {0} ftue progress is not readable, counted as none: {1}", whose, text);
    return std::nullopt;
}

}  // namespace

void FtueHelper::OnDestroy() {
    isFtueInAction = false;
    UnsubscribeTouchScreenCallback();
}

void FtueHelper::LogMissingPanel() const { Debug::LogError("[FtueHelper] Missing ftue panel !"); }

bool FtueHelper::CanFtueBeStarted(const FtueSection& ftue, FtueManager& manager, bool /*ignoreLevel*/) {
    if (!ftue.PreFtues || ftue.PreFtues->empty()) return true;
    // One completed prerequisite is enough, in either list: with PreFtues {A, B} and B alone
    // completed, the answer is true.
    for (const auto& name : *ftue.PreFtues)
        if (manager.FindCompletedFtue(name, FtueSequenceType::IS_SEQUENCE) ||
            manager.FindCompletedFtue(name, FtueSequenceType::NON_SEQUENCE))
            return true;
    return false;
}

void FtueHelper::ShowFtuePanelIfNeeded(bool isMaskInvisible) {
    if (SectionRuns()) return;
    IFtuePanelView* panel = CurrentFtuePanel();
    if (!panel) {
        LogMissingPanel();
        return;
    }
    panel->Show();
    if (IFtueMask* mask = panel->FtueMask()) {
        mask->SetRectangleMask(nullptr, nullptr, true, nullptr, false, kHoleScale);
        mask->SetMaskVisible(isMaskInvisible);
    }
}

void FtueHelper::HideFtuePanelIfNeeded() {
    if (SectionRuns()) return;
    if (IFtuePanelView* panel = CurrentFtuePanel())
        panel->Hide();
    else
        LogMissingPanel();
}

void FtueHelper::ShowFtueMask(engine::RectTransform* hintRectTransform, engine::RectTransform* targetRectTransform,
                              bool clickThrough, engine::SceneObject* /*clickTarget*/, int maskType,
                              bool isHintCellArr) {
    IFtuePanelView* panel = CurrentFtuePanel();
    if (!panel) return;
    IFtueMask* mask = panel->FtueMask();
    if (!mask) return;
    if (engine::SceneObject* o = mask->MaskObject()) o->SetActive(true);
    if (maskType == 0)
        mask->SetRectangleMask(targetRectTransform, hintRectTransform, clickThrough, nullptr, isHintCellArr, kHoleScale);
    else if (maskType == 2)
        mask->SetRectangleMaskNoHollow(targetRectTransform, hintRectTransform, clickThrough, nullptr, isHintCellArr,
                                       kNoHollowScale);
}

void FtueHelper::CheckFtueSectionTagSync(const std::string& playerFtueObj) {
    const std::string totalKey = FtueDataLoader::GetPlayerSavedKey(FtueManager::TOTAL_FTUE_SECTION_TAG);
    const std::string flagKey = FtueDataLoader::GetPlayerSavedKey(FtueManager::NOT_RECORDED_FTUE_SECTION_TAG);
    std::optional<FtueSectionTagCollection> server = ReadCollection(playerFtueObj, "server's");
    std::string localText = Prefs::GetString(totalKey);
    std::optional<FtueSectionTagCollection> local = ReadCollection(localText, "saved");
    // The number of section tags decides, not their contents. With 3 tags saved and 5 from the
    // server, the server's text replaces the saved one; with 5 and 5 the saved one stays even if
    // the tags differ. An empty or unreadable saved text gives way to a readable server text, and
    // an unreadable server text replaces nothing.
    bool serverWins = server && (localText.empty() || !local || local->SectionTags.size() < server->SectionTags.size());
    if (serverWins) {
        Prefs::SetString(totalKey, playerFtueObj);
        // The saved text now equals the server's, so nothing is left to send. The manager's own
        // lists are untouched; they take up this text at the next InitData with checkRecord.
        Prefs::SetString(flagKey, "");
        Prefs::Save();
        return;
    }
    if (Prefs::GetString(flagKey) != "1") return;
    if (!localText.empty()) {
        // The flag is not cleared here, so a later check sends the text again unless it has been
        // cleared elsewhere.
        if (ftueNetwork) ftueNetwork->SyncFtueSectionTag(localText, true);
    } else {
        Prefs::SetString(flagKey, "");
        Prefs::Save();
    }
}

void FtueHelper::SyncFtueAction(const std::string& actionName) {
    if (ftueNetwork) ftueNetwork->SyncFtueAction(actionName);
}

void FtueHelper::SyncFtueSectionTag(const std::string& tag, bool isEndOfSeqFtue) {
    // The flag is flushed before the link is called, so a missing link or a game that stops during
    // the send leaves "1" behind for CheckFtueSectionTagSync.
    Prefs::SetString(FtueDataLoader::GetPlayerSavedKey(FtueManager::NOT_RECORDED_FTUE_SECTION_TAG), "1");
    Prefs::Save();
    if (ftueNetwork) ftueNetwork->SyncFtueSectionTag(tag, isEndOfSeqFtue);
}

bool FtueHelper::FtueIsComplete(const std::string& ftueSectionName, const FtueManager& manager) const {
    return manager.FindCompletedFtue(ftueSectionName, FtueSequenceType::IS_SEQUENCE) ||
           manager.FindCompletedFtue(ftueSectionName, FtueSequenceType::NON_SEQUENCE);
}

}  // namespace BX::FTUE
