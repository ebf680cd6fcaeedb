/*
 * Holds the steps both map exporters share: finding the output folder, checking names and area
 * layers, turning a cell set into text and writing it. SaveMarkedMapLayerFile chains them for one
 * file, while MapDataExportManager calls the text and write steps itself. Failures are logged and
 * returned as false, and the exporter-level functions also record them in the MapExportResult.
 */
#include "map/layers/MapLayerFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "foundation/debug/Debug.h"
#include "map/MapPosKey.h"
#include "map/layers/MapLockedAreaDataManager.h"
#include "platform/engine/Engine.h"

namespace BX::Map {

void MapExportResult::Fail(std::string why) {
    // Logged first, because the move below empties the string. A later failure replaces the stored
    // error.
    Debug::LogError(why);
    ok = false;
    error = std::move(why);
}

std::string MapDataFolderOf(std::string_view dataPath) {
    return std::string(dataPath) + "/BXResources/Data/Map/Csv/";
}

std::string ProjectDataFolder() {
    engine::Engine* e = engine::Engine::TryCurrent();
    // No running engine gives an empty string, which callers treat as an unset folder.
    return e ? e->application().dataPath : std::string();
}

void BuildMapLayerText(std::string& text, const LayerCellSet& set, std::string_view separator, MapLayerEntry form) {
    text.clear();
    for (const LayerCell& c : set.cells()) {
        // Each entry gets a leading separator and the first one is cut off at the end: x|y entries
        // for (1, 2) and (1, 3) build ",1|2,1|3" and leave "1|2,1|3". An empty set gives empty
        // text.
        text += separator;
        if (form == MapLayerEntry::KeyValue) {
            text += std::to_string(MapPosKey(c.x, c.y));
            text += '|';
            text += std::to_string(c.value);
        } else {
            text += std::to_string(c.x);
            text += '|';
            text += std::to_string(c.y);
        }
    }
    if (!text.empty()) text.erase(0, separator.size());
}

bool IsSafeMapFileName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    // The unsigned cast keeps bytes from 0x80 up, as in UTF-8 names, from comparing as negative
    // and being refused as control characters.
    for (char ch : name)
        if (ch == '\\' || static_cast<unsigned char>(ch) < 0x20 || ch == ':') return false;
    size_t start = 0;
    // The bound includes name.size() so that a trailing slash is seen as an empty last part: "a/"
    // is refused, as are "a//b" and "a/../b", while "shop/Area3" passes.
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

bool WriteMapLayerFile(const std::string& path, std::string_view text, bool byteOrderMark) {
    const std::filesystem::path file(path);
    std::error_code ec;
    // A bare file name has no parent to create, and ec then stays clear.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        Debug::LogError("cannot make the folder of " + path + ": " + ec.message());
        return false;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (byteOrderMark) out.write("\xEF\xBB\xBF", 3);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffer, so the single test below covers a failed open, write or flush.
    out.close();
    if (!out) {
        Debug::LogError("cannot write " + path);
        return false;
    }
    return true;
}

bool SaveMarkedMapLayerFile(std::string_view who, const std::string& name, const LayerCellSet& set, MapLayerLog log,
                            MapExportResult& result) {
    const std::string dataPath = ProjectDataFolder();
    if (dataPath.empty() || !IsSafeMapFileName(name)) {
        result.Fail(std::string(who) + ": cannot write the map layer file '" + name + "'");
        return false;
    }
    const std::string path = MapDataFolderOf(dataPath) + name + ".csv";
    std::string text;
    if (log == MapLayerLog::HexKeys)
        for (const LayerCell& c : set.cells()) {
            char hex[16];
            // The cast prints a negative key as 32 bits, so -1 gives FFFFFFFF; eight digits and
            // the terminator fit the buffer.
            std::snprintf(hex, sizeof hex, "%X", static_cast<uint32_t>(MapPosKey(c.x, c.y)));
            Debug::Log(hex);
        }
    BuildMapLayerText(text, set, ",", MapLayerEntry::KeyValue);
    if (log == MapLayerLog::WholeText) Debug::Log(text);
    if (!WriteMapLayerFile(path, text, true)) {
        result.Fail(std::string(who) + ": writing " + path + " failed");
        return false;
    }
    result.written.push_back(path);
    return true;
}

bool CheckAreaLayers(const engine::SceneObject& object, std::string_view who, MapExportResult& result) {
    const auto* manager = object.GetComponent<MapLockedAreaDataManager>();
    // An object without a manager has no areas to check, which counts as a pass.
    if (!manager) return true;
    for (const AreaData& area : manager->lockAreaDataList)
        if (!area.sourceMap) {
            result.Fail(std::string(who) + ": area " + std::to_string(area.areaId) + " has no tile layer");
            return false;
        }
    return true;
}

}  // namespace BX::Map
