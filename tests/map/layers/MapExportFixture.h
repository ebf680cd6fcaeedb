#pragma once
// A shop map in tile layers inside a temporary authoring project: the project data
// folder is a fresh temp folder, and the map layer files land below
// "<it>/BXResources/Data/Map/Csv/". Golden files beside the tests hold the exact bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/TileLayer.h"
#include "tests/support/TempDir.h"

namespace bxtest {

struct MapExportFixture : ::testing::Test {
    engine::Engine eng;
    TempDir project;
    engine::SceneObject* map = engine::SceneObject::Create("Map");
    std::shared_ptr<engine::Tile> tile = engine::Tile::Create();

    MapExportFixture() { eng.application().dataPath = project.path(); }

    std::string MapFolder() const { return project.path("BXResources/Data/Map/Csv"); }

    engine::TileLayer* Layer(const char* name, std::initializer_list<engine::Vector3Int> cells) {
        auto* layer = engine::SceneObject::Create(name, map)->AddComponent<engine::TileLayer>();
        for (engine::Vector3Int c : cells) layer->SetTile(c, tile);
        return layer;
    }

    // Every file below `folder`, by its path relative to it, with its bytes.
    static std::map<std::string, std::string> FilesUnder(const std::string& folder) {
        std::map<std::string, std::string> out;
        if (!std::filesystem::exists(folder)) return out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
            if (e.is_regular_file())
                out[std::filesystem::relative(e.path(), folder).generic_string()] = TempDir::Read(e.path().string());
        return out;
    }
    static std::map<std::string, std::string> Golden(const char* set) {
        return FilesUnder(std::string(BX_TEST_DATA_DIR) + "/layers/golden/" + set);
    }
};

}  // namespace bxtest
