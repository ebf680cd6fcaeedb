// The per-map exporter and the museum exporter: their files byte for byte (with the
// byte-order mark; a layer without tiles gives a file of only the mark), the area files
// in list order with a repeated id rewriting its file, the hex key lines, the folders
// they make, and the input they refuse.
#include "map/layers/MapDataExport.h"

#include <gtest/gtest.h>

#include "map/layers/MapLockedAreaDataManager.h"
#include "map/layers/MuseumMapDataExport.h"
#include "platform/engine/Log.h"
#include "tests/map/layers/MapExportFixture.h"

using BX::Map::MapDataExport;
using BX::Map::MapLockedAreaDataManager;
using BX::Map::MuseumMapDataExport;

namespace {

struct MapExportTest : bxtest::MapExportFixture {
    MapDataExport* exporter = map->AddComponent<MapDataExport>();

    MapExportTest() {
        exporter->dirName = "Cafe";
        exporter->walkable = Layer("Walkable", {{1, 0}, {0, 0}});
    }
    MapLockedAreaDataManager* AddAreas() {
        auto* areas = map->AddComponent<MapLockedAreaDataManager>();
        areas->lockAreaDataList = {{4, Layer("AreaA", {{3, -2}}), nullptr, false},
                                   {-2, Layer("AreaB", {{3, -2}}), nullptr, false},
                                   {4, Layer("AreaC", {{0, 1}}), nullptr, false}};
        return areas;
    }
};

}  // namespace

TEST_F(MapExportTest, OnlyTheWalkableLayerGivesExactlyOneFile) {
    const auto result = exporter->GeneratingMapData();
    ASSERT_TRUE(result.ok) << result.error;
    const auto files = FilesUnder(MapFolder());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.at("Cafe/Walkable.csv"), Golden("cafe").at("Walkable.csv"));
    EXPECT_EQ(result.written, std::vector<std::string>{project.path() + "/BXResources/Data/Map/Csv/Cafe/Walkable.csv"});
}

TEST_F(MapExportTest, AreasComeFirstInListOrderAndTheLastOfARepeatedIdStays) {
    AddAreas();
    exporter->arrange = Layer("Arrange", {});
    engine::LogCapture log;
    const auto result = exporter->GeneratingMapData();
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(FilesUnder(MapFolder() + "/Cafe"), Golden("cafe"));
    std::vector<std::string> order;
    for (const std::string& p : result.written) order.push_back(std::filesystem::path(p).stem().string());
    EXPECT_EQ(order, (std::vector<std::string>{"Area4", "Area-2", "Area4", "Walkable", "Arrange"}));
    // One line per cell with its key in upper-case hex; a negative key as 32-bit two's
    // complement. No path or whole-text lines.
    EXPECT_EQ(log.Infos(), (std::vector<std::string>{"FFFCF2C3", "FFFCF2C3", "186A0", "0", "1"}));
}

TEST_F(MapExportTest, RefusesAMissingLayerAndAFolderOutsideTheMapFolder) {
    struct Row {
        const char* why;
        std::string dirName;
        bool walkable;
    } rows[] = {{"no walkable layer", "Cafe", false},
                {"a parent folder", "../Escaped", true},
                {"an absolute folder", "/tmp/Escaped", true},
                {"an empty name", "", true}};
    for (const Row& r : rows) {
        const auto kept = exporter->walkable;
        exporter->dirName = r.dirName;
        if (!r.walkable) exporter->walkable = nullptr;
        const auto result = exporter->GeneratingMapData();
        EXPECT_FALSE(result.ok) << r.why;
        EXPECT_FALSE(result.error.empty()) << r.why;
        exporter->walkable = kept;
    }
    EXPECT_TRUE(FilesUnder(project.path()).empty());
    // An area without its layer: nothing at all, the area files included.
    exporter->dirName = "Cafe";
    AddAreas()->lockAreaDataList[2].sourceMap = nullptr;
    EXPECT_FALSE(exporter->GeneratingMapData().ok);
    EXPECT_TRUE(FilesUnder(project.path()).empty());
}

TEST_F(MapExportTest, SaveTileMapDataWritesNothingForNoSet) {
    BX::Map::MapExportResult result;
    EXPECT_TRUE(MapDataExport::SaveTileMapData("Cafe/None", nullptr, result));
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(FilesUnder(project.path()).empty());
    EXPECT_FALSE(MapDataExport::InitTileMapData(nullptr).has_value());
}

TEST_F(MapExportTest, TheMuseumFileHasTheMarkAndItsTextLineAndMakesItsFolder) {
    auto* museum = map->AddComponent<MuseumMapDataExport>();
    museum->museumWalkable = Layer("Museum", {{0, 1}, {-3, 2}, {0, 0}});
    museum->fileName = "MuseumWalkable";
    engine::LogCapture log;
    const auto result = museum->GeneratingMapData();  // the map folder does not exist yet
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(FilesUnder(MapFolder()), Golden("museum"));
    EXPECT_EQ(log.Infos(), std::vector<std::string>{"199997|1,0|1,100000|1"});

    museum->museumWalkable = nullptr;
    EXPECT_FALSE(museum->GeneratingMapData().ok);
    museum->museumWalkable = Layer("Museum2", {});
    museum->fileName = "../Outside";
    EXPECT_FALSE(museum->GeneratingMapData().ok);
    EXPECT_EQ(FilesUnder(project.path()).size(), 1u);
}
