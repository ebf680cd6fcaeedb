/*
 * Turns the tutorial's CSV tables into shared section and action records and keeps them in one
 * process-wide cache. The first call of FtueSectionList reads the section table, and each accepted
 * row pulls in its own action table through GetFtueActionData, so sections and the action cache
 * hold the same action objects. The trigger table is read separately, on the first look-up. Bad
 * rows and cells are logged on the way and never stop a table. Returned references point into the
 * cache and end with ResetForTests.
 */
#include "tutorial/data/FtueDataLoader.h"

#include <optional>

#include "content/csv/CSVConfig.h"
#include "foundation/debug/Debug.h"
#include "foundation/text/IntParse.h"
#include "tutorial/data/FtueJson.h"
#include "tutorial/manager/FtueSection.h"

namespace BX::FTUE {
namespace {

// Rows keyed by an integer, every other cell kept as text (Items[k] is column k + 1).
using RowTable = CSV::CSVConfig<CSV::CSVKey<int32_t>, CSV::CSVArrayData<std::string>>;
using TriggerTable = CSV::CSVConfig<CSV::CSVKey<std::string>, CSV::CSVData<std::string>>;

// These counts include the key column, while a row's Items do not, so checks compare Items.size()
// + 1. Six columns mean c[0] to c[4] can be read.
constexpr size_t kSectionColumns = 6;
constexpr size_t kActionColumns = 11;
constexpr size_t kActionColumnsWithJump = 12;

// An empty optional means not read yet, which differs from a table that was read and held no rows;
// the latter is not read again.
struct Caches {
    int64_t playerId = -1;
    std::optional<FtueDataLoader::SectionList> sections;
    FtueDataLoader::ActionCache actions;
    std::optional<std::map<std::string, std::string, std::less<>>> triggers;
};

Caches& caches() {
    static Caches c;
    return c;
}

bool WholeNumber(const std::string& cell, int32_t& out) { return Text::IntParse::TryParseInt32(cell, out); }

int32_t IntegerOrZero(const std::string& cell) {
    int32_t v = 0;
    WholeNumber(cell, v);
    return v;
}

// A JSON cell read as a record; one that does not read is logged and taken as empty.
template <class T>
bool ReadJsonCell(const std::string& cell, T& out, std::string_view table, int32_t id, int column) {
    // An empty cell is a normal absence and is not logged; only text that fails to read is.
    if (cell.empty()) return false;
    if (Json::FromJson(cell, out)) return true;
    Debug::LogErrorFormat("[FtueDataLoader] {0}: row {1} column {2} is not a JSON object, read as empty: {3}", table,
                          id, column, cell);
    return false;
}

// Column 4: split at ';' only when the cell holds a ':' somewhere (the parts keep it).
std::optional<std::vector<std::string>> ReadPreFtues(const std::string& cell) {
    // "a:1;b:2" gives "a:1" and "b:2", and "a:1;" gives "a:1" and an empty name. A cell without
    // ':' gives no list at all, even when it holds ';'.
    if (cell.find(':') == std::string::npos) return std::nullopt;
    std::vector<std::string> names;
    size_t start = 0;
    for (;;) {
        size_t end = cell.find(';', start);
        names.push_back(cell.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return names;
}

void LogShortRow(std::string_view table, int32_t id, size_t columns, size_t needed) {
    Debug::LogErrorFormat("[FtueDataLoader] {0}: row {1} has {2} columns, at least {3} needed; skipped", table, id,
                          columns, needed);
}

// The caller must have checked for at least ten cells, since c[0] to c[9] are read without a test.
// The column numbers passed for logging are the cell index plus one.
std::shared_ptr<FtueAction> ReadAction(int32_t id, const std::vector<std::string>& c, std::string_view table) {
    auto a = std::make_shared<FtueAction>();
    a->ID = id;
    a->StartAction = {c[0], c[1]};
    CallbackTrigger next;
    // Assigns into the trigger object the action already owns, so NextActionTrigger is not null
    // even when the cell is empty or unreadable.
    if (ReadJsonCell(c[2], next, table, id, 3)) *a->NextActionTrigger = std::move(next);
    a->FinishAction = {c[3], c[4]};
    a->RecordTag = IntegerOrZero(c[5]);
    a->OnTagAction = c[6];
    int32_t invisible = 0;
    // Column 7 feeds two fields: its raw text above, and this flag, which is set only when the
    // text is the whole number 1.
    a->IsMaskInvisible = WholeNumber(c[6], invisible) && invisible == 1;
    a->PreDelayTime = CSV::ToFloat(c[7]);
    a->PostDelayTime = CSV::ToFloat(c[8]);
    ActionTrigger pre;
    // Stays without a value when the cell is empty or unreadable, so a missing pre action can be
    // told from one with an empty name.
    if (ReadJsonCell(c[9], pre, table, id, 10)) a->PreActionTrigger = std::move(pre);
    // Column 11 counts only on rows of at least 12 columns (the header may name it on
    // rows that lack it).
    if (c.size() + 1 >= kActionColumnsWithJump) a->JumpID = IntegerOrZero(c[10]);
    return a;
}

FtueActionList ReadActionTable(std::string_view name) {
    std::string path = std::string(FtueDataLoader::kActionFolder) + std::string(name) + ".csv";
    RowTable table(path, 0, false);
    FtueActionList list;
    for (const auto& [key, row] : table) {
        const auto& cells = row.Items;
        if (cells.size() + 1 < kActionColumns) {
            LogShortRow(path, key.Item1, cells.size() + 1, kActionColumns);
            continue;
        }
        list.push_back(ReadAction(key.Item1, cells, path));
    }
    return list;
}

std::shared_ptr<FtueSection> ReadSection(int32_t id, const std::vector<std::string>& c) {
    const char* table = FtueDataLoader::kSectionTable;
    if (c.size() + 1 < kSectionColumns) {
        LogShortRow(table, id, c.size() + 1, kSectionColumns);
        return nullptr;
    }
    auto s = std::make_shared<FtueSection>();
    s->ID = id;
    s->Name = c[0];
    if (!WholeNumber(c[1], s->LevelLimit) || !WholeNumber(c[2], s->SeqType)) {
        Debug::LogErrorFormat("[FtueDataLoader] {0}: row {1} needs whole numbers in columns 2 and 3 ({2}, {3}); skipped",
                              table, id, c[1], c[2]);
        return nullptr;
    }
    s->PreFtues = ReadPreFtues(c[3]);
    s->NextFtue = c[4];
    // Done after the checks above, so a rejected row does not load its action table. The
    // assignment copies pointers: a state change on an action is seen through the section and the
    // cache alike.
    const FtueActionList& actions = FtueDataLoader::GetFtueActionData(s->Name);
    s->ActionList.assign(actions.begin(), actions.end());
    return s;
}

// A skipped row shifts those after it: if row 2 of 1, 2, 3 is rejected, section 3 lands at
// position 2 and is logged, but stays in the list.
FtueDataLoader::SectionList ReadSectionTable() {
    RowTable table(FtueDataLoader::kSectionTable, 0, false);
    FtueDataLoader::SectionList list;
    for (const auto& [key, row] : table)
        if (auto s = ReadSection(key.Item1, row.Items)) list.push_back(std::move(s));
    // The engine takes a section's number for its position (the saved section count
    // finishes sections by number and names one by position).
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->ID != static_cast<int32_t>(i + 1))
            Debug::LogErrorFormat("[FtueDataLoader] {0}: section {1} has number {2} at position {3}",
                                  FtueDataLoader::kSectionTable, list[i]->Name, list[i]->ID, i + 1);
    return list;
}

}  // namespace

int64_t FtueDataLoader::PlayerID() { return caches().playerId; }
void FtueDataLoader::SetPlayerID(int64_t id) { caches().playerId = id; }

std::string FtueDataLoader::GetPlayerSavedKey(std::string_view key) {
    int64_t id = PlayerID();
    // Only -1 means no player; 0 is a valid number. With player 42, key "abc" becomes "abc42".
    if (id == -1) {
        Debug::LogError("[StaticFunction] No player exist when get ftue key!");
        return std::string(key);
    }
    return std::string(key) + std::to_string(id);
}

const FtueDataLoader::SectionList& FtueDataLoader::FtueSectionList() {
    Caches& c = caches();
    if (!c.sections) {
        SectionList list = ReadSectionTable();
        c.sections = std::move(list);
    }
    return *c.sections;
}

FtueDataLoader::ActionCache& FtueDataLoader::FtueActionData() { return caches().actions; }

const FtueActionList& FtueDataLoader::GetFtueActionData(std::string_view name) {
    ActionCache& cache = caches().actions;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    FtueActionList list = ReadActionTable(name);
    // Map nodes do not move, so references handed out earlier stay valid while further sections
    // are added.
    return cache.emplace(std::string(name), std::move(list)).first->second;
}

const std::map<std::string, std::string, std::less<>>& FtueDataLoader::FtueTriggers() {
    Caches& c = caches();
    if (!c.triggers) {
        std::map<std::string, std::string, std::less<>> triggers;
        TriggerTable table(kTriggerTable, 0, false);
        // emplace leaves an existing entry alone, so the first section stored for a key wins.
        for (const auto& [key, row] : table) triggers.emplace(key.Item1, row.Item1);
        c.triggers = std::move(triggers);
    }
    return *c.triggers;
}

std::string FtueDataLoader::GetTriggeredFtueName(std::string_view key) {
    const auto& triggers = FtueTriggers();
    auto it = triggers.find(key);
    return it == triggers.end() ? std::string() : it->second;
}

// Lists and maps returned by reference before this call must not be used after it; records still
// held by shared pointer live on.
void FtueDataLoader::ResetForTests() { caches() = Caches{}; }

}  // namespace BX::FTUE
