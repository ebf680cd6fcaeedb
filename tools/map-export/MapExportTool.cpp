/*
 * Turns an authored map held as JSON into layer files by building its objects in a private engine
 * and running the exporters found on them. ExportMapTree parses the text and instantiates the root
 * objects, then RunAll visits those roots once for each exporter type. Written paths and errors
 * gather in one MapExportRun, and errors captured from the log join them at the end, so an error
 * from either source fails the run.
 */
#include "tools/map-export/MapExportTool.h"

#include <nlohmann/json.hpp>

#include "map/MapComponentTypes.h"
#include "map/layers/MapDataExport.h"
#include "map/layers/MapDataExportManager.h"
#include "map/layers/MuseumMapDataExport.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ObjectTree.h"

namespace BX::Tools {
namespace {

void DropSprites(nlohmann::json& j) {
    if (j.is_object()) {
        // Erasing before descending means a sprite's own subtree is not walked.
        j.erase("sprite");
        for (auto& [key, value] : j.items()) DropSprites(value);
    } else if (j.is_array()) {
        for (auto& value : j) DropSprites(value);
    }
}

template <class Exporter>
void RunAll(const std::vector<engine::SceneObject*>& roots, MapExportRun& run) {
    for (engine::SceneObject* root : roots) {
        std::vector<Exporter*> exporters;
        root->GetComponentsInChildren(exporters, true);
        for (Exporter* e : exporters) {
            const auto result = e->GeneratingMapData();
            run.written.insert(run.written.end(), result.written.begin(), result.written.end());
            if (!result.ok) run.errors.push_back(e->name() + ": " + result.error);
        }
    }
}

}  // namespace

MapExportRun ExportMapTree(std::string_view treeJson, const std::string& dataFolder) {
    MapExportRun run;
    auto doc = nlohmann::json::parse(treeJson, nullptr, false);
    // With exceptions off, malformed text parses to a discarded value, so it ends in the same
    // error as a top-level array.
    if (doc.is_discarded() || !doc.is_object()) {
        run.errors.push_back("not a JSON object tree");
        return run;
    }
    DropSprites(doc);
    engine::Engine eng;
    eng.application().isPlaying = false;
    eng.application().dataPath = dataFolder;
    engine::LogCapture log;
    Map::RegisterMapTypes();
    std::vector<engine::SceneObject*> roots;
    if (auto objects = doc.find("objects"); objects != doc.end() && objects->is_array()) {
        for (const auto& tree : *objects)
            if (auto* o = engine::InstantiateTree(tree)) roots.push_back(o);
    } else if (auto* o = engine::InstantiateTree(doc)) {
        roots.push_back(o);
    }
    RunAll<Map::MapDataExportManager>(roots, run);
    RunAll<Map::MapDataExport>(roots, run);
    RunAll<Map::MuseumMapDataExport>(roots, run);
    for (const std::string& e : log.Errors()) run.errors.push_back(e);
    // A run that wrote nothing is not ok even without an error; the next line then supplies a
    // message for it.
    run.ok = run.errors.empty() && !run.written.empty();
    if (run.written.empty() && run.errors.empty()) run.errors.push_back("no map layer exporter in the tree");
    return run;
}

}  // namespace BX::Tools
