// map-export <map.template | scene.scene.json> <project-data-folder>
// Writes the map layer files of every exporter in the authored map below
// <project-data-folder>/BXResources/Data/Map/Csv/ and lists them.
#include <fstream>
#include <iostream>
#include <iterator>

#include "platform/engine/Log.h"
#include "tools/map-export/MapExportTool.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: map-export <map.template | scene.scene.json> <project-data-folder>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "map-export: cannot read " << argv[1] << "\n";
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    engine::Log::SetConsoleLevel(3);  // the exporters' lines are for the authoring tool's log
    const auto run = BX::Tools::ExportMapTree(text, argv[2]);
    for (const std::string& path : run.written) std::cout << "map-export: wrote " << path << "\n";
    for (const std::string& e : run.errors) std::cerr << "map-export: " << e << "\n";
    return run.ok ? 0 : 1;
}
