#pragma once
// Map layer files, the contract between the authoring-time exporters and the scripts:
// "<project data folder>/BXResources/Data/Map/Csv/<name>.csv" (the resource path
// "Data/Map/Csv/<name>.csv"), one entry per cell of a layer cell set in its order,
// joined by "," with nothing before the first or after the last entry, no header and no
// line break; an empty set gives an empty body. An entry is key|value (the cell's map
// position key x + y * 100000 in decimal) or, in the files whose name ends in "2", x|y.
// UTF-8, with or without a byte-order mark as each exporter writes them.
#include <string>
#include <string_view>
#include <vector>

#include "map/layers/LayerCellSet.h"
#include "platform/engine/SceneObject.h"

namespace BX::Map {

enum class MapLayerEntry { KeyValue, XY };

// What an export run did: the files written in order and, when it stopped, why.
struct MapExportResult {
    bool ok = true;
    std::string error;
    std::vector<std::string> written;

    void Fail(std::string why);
};

// The map folder below a project data folder: dataPath + "/BXResources/Data/Map/Csv/".
std::string MapDataFolderOf(std::string_view dataPath);
// The current engine's project data folder ("" when there is no engine or it is unset).
std::string ProjectDataFolder();

// Fills `text` (emptied first) with the entries of `set`, each behind `separator`, and
// then drops the leading separator.
void BuildMapLayerText(std::string& text, const LayerCellSet& set, std::string_view separator, MapLayerEntry form);

// A name below the map folder must stay inside it: not empty, relative, without ".."
// parts, backslashes or control characters.
bool IsSafeMapFileName(std::string_view name);

// Writes the text to the path, replacing any file there, creating its folder first; with
// `byteOrderMark` the file starts with EF BB BF. False (logged) when it cannot be written.
bool WriteMapLayerFile(const std::string& path, std::string_view text, bool byteOrderMark);

// How the per-map and museum exporters log a file they write.
enum class MapLayerLog { HexKeys, WholeText };

// Writes "<map folder of the current project><name>.csv" from the set with a byte-order
// mark, logging each key in upper-case hexadecimal (a negative key as its 32-bit two's
// complement) or the whole text; a failure is put in `result` under `who`.
bool SaveMarkedMapLayerFile(std::string_view who, const std::string& name, const LayerCellSet& set, MapLayerLog log,
                            MapExportResult& result);

// True when every area of the MapLockedAreaDataManager on the object (if any) has its
// layer; otherwise the first one without is put in `result` under `who`.
bool CheckAreaLayers(const engine::SceneObject& object, std::string_view who, MapExportResult& result);

}  // namespace BX::Map
