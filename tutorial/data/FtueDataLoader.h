#pragma once
// The tutorial's tables, read once through the CSV table service and cached for the
// process:
//   "Ftue/Data/ftue_sections.csv"     id, name, level limit, sequence type, prerequisites, next
//   "Ftue/Data/<section name>.csv"    one action table per section (columns in FtueDataLoader.cpp)
//   "Data/Ftue/ftue_triggers.csv"     trigger key, section name
// and the player number that makes the saved-progress keys per player.
//
// Bad data never stops a read: a repeated key keeps its first line (the CSV service's
// rule), a row too short or with a bad whole-number cell is logged and skipped, a JSON
// cell that does not read is logged and taken as empty, and a section whose number is not
// its position is logged. A list is published (cached) only once it is complete.
// Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tutorial/data/FtueTypes.h"

namespace BX::FTUE {

class FtueSection;

class FtueDataLoader {
public:
    static constexpr const char* kSectionTable = "Ftue/Data/ftue_sections.csv";
    static constexpr const char* kActionFolder = "Ftue/Data/";
    static constexpr const char* kTriggerTable = "Data/Ftue/ftue_triggers.csv";

    using SectionList = std::vector<std::shared_ptr<FtueSection>>;
    using ActionCache = std::map<std::string, FtueActionList, std::less<>>;

    // -1 until the scripts set it: no player known.
    static int64_t PlayerID();
    static void SetPlayerID(int64_t id);
    // key + PlayerID in decimal; with no player, logs
    // "[StaticFunction] No player exist when get ftue key!" and returns the key.
    static std::string GetPlayerSavedKey(std::string_view key);

    // The sections in row order, each with its actions; built on first use.
    static const SectionList& FtueSectionList();
    static ActionCache& FtueActionData();
    // The actions of one section, read once and cached (an empty list for a missing
    // table): the same list object on every call.
    static const FtueActionList& GetFtueActionData(std::string_view name);
    static const std::map<std::string, std::string, std::less<>>& FtueTriggers();
    // The section name stored for the key, or the empty text.
    static std::string GetTriggeredFtueName(std::string_view key);

    // Forgets every cache and the player, as a new process would (tests restart with it).
    static void ResetForTests();
};

}  // namespace BX::FTUE
