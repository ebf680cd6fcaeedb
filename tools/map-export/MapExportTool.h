#pragma once
// Runs every map layer exporter of an authored map (a template or a scene file) into an
// authoring project's data folder: the files land below "<dataFolder>/BXResources/Data/Map/Csv/".
#include <string>
#include <string_view>
#include <vector>

namespace BX::Tools {

struct MapExportRun {
    bool ok = false;
    std::vector<std::string> written;  // paths, in the order written
    std::vector<std::string> errors;
};

// `treeJson` is an object tree or a scene file ({"name", "objects"}); its sprites are left
// out (an export reads only the layers' cells). It runs its own engine, so call it where
// no other engine runs (a command, a test of its own).
MapExportRun ExportMapTree(std::string_view treeJson, const std::string& dataFolder);

}  // namespace BX::Tools
