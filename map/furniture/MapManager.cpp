/*
 * Loads two tables into dictionaries keyed by furniture id and joins a row of each into the record
 * of a new furniture object. For each table, ReadTable fetches the text, ForEachLine cuts it into
 * lines, ParseFields turns a line into integers and the loader's callback stores the row.
 * CreateMapFurniture looks ids up in both dictionaries, so it fails for an id until both tables
 * have been loaded.
 */
#include "map/furniture/MapManager.h"

#include <array>
#include <vector>

#include "content/pools/PoolManager.h"
#include "content/resources/ResourceManager.h"
#include "foundation/text/IntParse.h"
#include "map/furniture/MapFurnitureController.h"
#include "platform/engine/Log.h"

namespace BX::Map {
namespace {

engine::Handle<MapManager>& TheInstance() {
    static engine::Handle<MapManager> instance;
    return instance;
}

// Calls row(lineNumber, line) for each line of the text (split at LF, a trailing CR
// trimmed), the first one skipped when it is a header. The piece after the last line end
// is a row when it holds anything.
template <class Row>
void ForEachLine(std::string_view text, bool skipHeader, Row&& row) {
    // Counts from 1 and includes the header and empty lines, so a logged number matches the line
    // in the file.
    int number = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without a line end the rest of the text is the last line, and emptying the view ends the
        // loop. A text that ends in LF gives no extra row.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++number;
        if (number == 1 && skipHeader) continue;
        row(number, line);
    }
}

// The first N comma-separated fields of the line as 32-bit decimal integers; false when
// there are fewer or one is not such an integer.
template <size_t N>
bool ParseFields(std::string_view line, std::array<int32_t, N>& out) {
    // With N = 3, "7,2,1,x" gives 7, 2, 1 and the x is not looked at, while "7,2" fails at the
    // second field because no comma follows it. On failure the array may already be partly filled,
    // so its contents must not be used.
    for (size_t i = 0; i < N; ++i) {
        const size_t comma = line.find(',');
        if (comma == std::string_view::npos && i + 1 < N) return false;
        if (!Text::IntParse::TryParseInt32(line.substr(0, comma), out[i])) return false;
        line = comma == std::string_view::npos ? std::string_view{} : line.substr(comma + 1);
    }
    return true;
}

void LogBadLine(std::string_view fileName, int number, std::string_view line, size_t fields) {
    engine::Log::Error(std::string(fileName) + " line " + std::to_string(number) + " is not " + std::to_string(fields) +
                       " integers, skipped: \"" + std::string(line) + "\"");
}

}  // namespace

MapManager* MapManager::instance() { return TheInstance().Get(); }

void MapManager::Awake() { TheInstance() = this; }

void MapManager::Start() {
    // One table's faults never keep the other from loading.
    LoadFurnitureSizeInfo();
    LoadFurnitureBaseInfo();
}

// Writes to text only on success. A table that does not exist is logged here; a missing resource
// manager, a failed read or an empty text returns false without a message.
bool MapManager::ReadTable(const char* path, std::string_view fileName, std::string& text) {
    ResourceManager* resources = ResourceManager::Instance();
    if (!resources) return false;
    if (!resources->Exists(path)) {
        engine::Log::Info(std::string(fileName) + " is not exist");
        return false;
    }
    std::optional<std::string> read = resources->LoadEncryptText(path);
    if (!read || read->empty()) return false;
    text = std::move(*read);
    engine::Log::Info("fileStr:" + text);
    return true;
}

template <size_t N, class OnRow>
void MapManager::LoadTable(const char* path, std::string_view fileName, bool skipHeader, OnRow&& onRow) {
    std::string text;
    if (!ReadTable(path, fileName, text)) return;
    ForEachLine(text, skipHeader, [&](int number, std::string_view line) {
        // A fresh array for each line keeps the fields of a bad line out of the next one.
        std::array<int32_t, N> f{};
        if (!ParseFields(line, f)) return LogBadLine(fileName, number, line, N);
        onRow(f);
    });
}

void MapManager::LoadFurnitureSizeInfo() {
    LoadTable<3>(kFurnitureSizeTable, "FurnitureSize.csv", true, [this](const std::array<int32_t, 3>& f) {
        // Assigning through operator[] lets a later row replace an earlier one; emplace would keep
        // the first.
        furnitureSizeInfoDic[f[0]] = FurnitureSizeInfo(f[0], f[1], f[2]);
    });
}

void MapManager::LoadFurnitureBaseInfo() {
    // The first line counts as data here, so a header of column names would be logged as a bad
    // line and skipped.
    LoadTable<6>(kFurnitureConfTable, "ConfFurniture.csv", false, [this](const std::array<int32_t, 6>& f) {
        furnitureBaseInfoDic[f[0]] = FurnitureBaseInfo(f[0], f[1], f[2], f[3], f[4], f[5]);
        engine::Log::Info("FurnitureBaseInfo id:" + std::to_string(f[0]) + ",furnitureType:" + std::to_string(f[1]) +
                          ",operateType:" + std::to_string(f[2]) + ",outDoorPosition:" + std::to_string(f[3]) +
                          ",prettyPoint:" + std::to_string(f[4]) + ",price:" + std::to_string(f[5]));
    });
}

engine::SceneObject* MapManager::CreateMapFurniture(int32_t furnitureID) {
    engine::Log::Info(kFurnitureTemplate);
    PoolManager* pools = PoolManager::Instance();
    engine::SceneObject* furniture =
        pools->GetObjectFromPool(kFurnitureTemplate, 1, Pool::PoolInflateType::INCREMENT, Pool::PoolRecycleType::ACTIVE);
    if (!furniture) return nullptr;
    furniture->transform().SetParent(furnitureLayer.Get(), true);

    const auto base = furnitureBaseInfoDic.find(furnitureID);
    const auto size = furnitureSizeInfoDic.find(furnitureID);
    // When both rows are missing, only the configuration table is named in the warning.
    const char* missing = base == furnitureBaseInfoDic.end() ? "ConfFurniture.csv"
                          : size == furnitureSizeInfoDic.end() ? "FurnitureSize.csv"
                                                               : nullptr;
    auto* controller = furniture->GetComponent<MapFurnitureController>();
    // The object has already been borrowed, so a failure from here on has to give it back before
    // returning.
    if (missing || !controller) {
        engine::Log::Warning("CreateMapFurniture: " +
                             (missing ? "furniture " + std::to_string(furnitureID) + " has no row in " + missing
                                      : std::string(kFurnitureTemplate) + " has no MapFurnitureController"));
        pools->ReturnObjectToPool(furniture);
        return nullptr;
    }
    FurnitureInfo info;
    info.furnitureID = furnitureID;
    info.furnitureDirection = 0;
    info.furniturePosition = {0, 0};
    // Both iterators can be dereferenced because missing is null here. This copy also overwrites
    // furnitureID with the row's own, which the loader made equal to the key.
    info.GetDataFromBaseInfo(base->second);
    info.GetDataFromSizeInfo(size->second);
    // Also shows the sprite. If no sprite can be lent, the container stays empty and the furniture
    // object is still returned.
    controller->SetFurnitureInfo(info);
    return furniture;
}

}  // namespace BX::Map
