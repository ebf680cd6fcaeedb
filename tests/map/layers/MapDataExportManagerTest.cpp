// The flat map exporter: its eleven files byte for byte (no byte-order mark, collider
// cells taken out, column order, the "x|y" twins, an empty junk file, locked areas in the
// order they were added with a repeated id replacing its set in place), its log lines,
// and its failures: a missing layer writes nothing, a file that cannot be written ends
// the run; each run exports the layers as they are now.
#include "map/layers/MapDataExportManager.h"

#include <gtest/gtest.h>

#include "map/layers/MapLockedAreaDataManager.h"
#include "platform/engine/Log.h"
#include "tests/map/layers/MapExportFixture.h"

using BX::Map::AreaData;
using BX::Map::MapDataExportManager;
using BX::Map::MapLockedAreaDataManager;

namespace {

// Sets up one map whose small layers bring out the export rules, and each test then runs the
// exporter on it and checks the files, the log or the result. A cell's key is y * 100000 + x, so
// (2, 2) becomes 200002 and (3, -2) becomes -199997. The base fixture is constructed first, so its
// map exists when these members add their components. The expected texts below depend on the exact
// cells chosen here, so changing a layer means changing them and the golden files too.
struct FlatExportTest : bxtest::MapExportFixture {
    MapDataExportManager* exporter = map->AddComponent<MapDataExportManager>();
    MapLockedAreaDataManager* areas = map->AddComponent<MapLockedAreaDataManager>();

    FlatExportTest() {
        // The walkable cells (1, 0) and the arrangeable (1, 1) lie under blocking cells;
        // the blocking (5, 5) is on no other layer and changes nothing.
        exporter->tilemapWalkable = Layer("Walkable", {{0, 0}, {3, -2}, {1, 0}, {2, 2}, {0, 1}, {0, 0, 1}});
        // Taking out (1, 0) and (1, 1) leaves four walkable keys and one arrangeable key. The
        // walkable cell at (0, 0, 1) differs from (0, 0) only in z and shares key 0, so it adds no
        // entry.
        exporter->tilemapCollider = Layer("Collider", {{1, 0}, {1, 1}, {5, 5}});
        exporter->tilemapArrangable = Layer("Arrange", {{0, 1}, {1, 1}});
        exporter->tilemapJunk = Layer("Junk", {});
        exporter->tilemapInDoor = Layer("InDoor", {{3, -2}});
        // Listed with the higher y first, so the expected "-1|1,99999|1" shows that the output
        // order comes from the cell positions and not from the order of placing.
        exporter->tilemapOutDoor = Layer("OutDoor", {{-1, 1}, {-1, 0}});
        exporter->tilemapRightWall = Layer("RightWall", {{4, 0}});
        exporter->tilemapLeftWall = Layer("LeftWall", {{0, 4}});
        // Id 2 comes twice around id 1. AreaC replaces the cells of AreaA but keeps the first
        // position, so LockedArea2 is written before LockedArea1 and holds only key 2, from (2,
        // 0).
        areas->lockAreaDataList = {{2, Layer("AreaA", {{0, 0}}), nullptr, false},
                                   {1, Layer("AreaB", {{1, 2}, {1, 1}}), nullptr, true},
                                   {2, Layer("AreaC", {{2, 0}}), nullptr, false}};
    }
};

}  // namespace

TEST_F(FlatExportTest, WritesTheGoldenFilesInItsOrder) {
    const auto result = exporter->GeneratingMapData();
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(FilesUnder(MapFolder()), Golden("flat"));
    std::vector<std::string> order;
    // The stem drops the folder and the extension, which leaves the bare file names to compare in
    // writing order.
    for (const std::string& path : result.written) order.push_back(std::filesystem::path(path).stem().string());
    const std::vector<std::string> expected{"WalkableTile",  "ArrangableTile", "InDoorTile",  "InDoorTile2",
                                            "OutDoorTile",   "OutDoorTile2",   "RightWallTile", "LeftWallTile",
                                            "JunkTile",      "LockedArea2",    "LockedArea1"};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(MapDataExportManager::_mapDataFolder, project.path() + "/BXResources/Data/Map/Csv/");
    // The dictionary holds one entry per distinct id, while the id list keeps the repeat: ids 2,
    // 1, 2 give two entries and three list items.
    EXPECT_EQ(exporter->_allLockedAreaDataDic.Entries().size(), 2u);
    EXPECT_EQ(exporter->_lockedAreaIDList.size(), 3u);
}

TEST_F(FlatExportTest, LogsThePathsOfTheFirstTwoFilesAndEveryText) {
    engine::LogCapture log;
    ASSERT_TRUE(exporter->GeneratingMapData().ok);
    const std::string folder = project.path() + "/BXResources/Data/Map/Csv/";
    // Thirteen lines: the text of each of the eleven files, plus a path line before each of the
    // first two. Entries run by x and then by y, which is why -199997, at x = 3, follows 200002,
    // at x = 2. The empty string is the junk file's text, logged even though it has no cells.
    const std::vector<std::string> expected{"walkableTileData save path is " + folder + "WalkableTile.csv",
                                            "0|1,100000|1,200002|1,-199997|1",
                                            "arrangableTileDataDic save path is " + folder + "ArrangableTile.csv",
                                            "100000|1",
                                            "-199997|1",
                                            "3|-2",
                                            "-1|1,99999|1",
                                            "-1|0,-1|1",
                                            "4|1",
                                            "400000|1",
                                            "",
                                            "2|1",
                                            "100001|1,200001|1"};
    EXPECT_EQ(log.Infos(), expected);
}

TEST_F(FlatExportTest, ASecondRunExportsTheLayersAsTheyAreNow) {
    ASSERT_TRUE(exporter->GeneratingMapData().ok);
    // Setting a null tile empties the cell, so key 200002 must vanish from the next export.
    exporter->tilemapWalkable->SetTile({2, 2, 0}, nullptr);
    exporter->tilemapInDoor->ClearAllTiles();
    ASSERT_TRUE(exporter->GeneratingMapData().ok);
    const auto files = FilesUnder(MapFolder());
    EXPECT_EQ(files.at("WalkableTile.csv"), "0|1,100000|1,-199997|1");
    EXPECT_EQ(files.at("InDoorTile.csv"), "");
    EXPECT_EQ(files.at("InDoorTile2.csv"), "");
    // Three entries, not four: the dictionary is rebuilt by each run, and keys left from the first
    // run would show up here.
    EXPECT_EQ(exporter->walkableTileDataDic.size(), 3u);
}

TEST_F(FlatExportTest, WithoutTheAreaManagerNoLockedAreaFileIsWritten) {
    // The fixture's pointer is dangling from here on, so this test must not touch the areas again.
    engine::DestroyImmediate(areas);
    const auto result = exporter->GeneratingMapData();
    ASSERT_TRUE(result.ok);
    // The eleven files less the two locked area files; a map without the area manager still
    // exports successfully.
    EXPECT_EQ(result.written.size(), 9u);
    EXPECT_EQ(FilesUnder(MapFolder()).count("LockedArea1.csv"), 0u);
}

TEST_F(FlatExportTest, AMissingLayerIsAnErrorResultAndWritesNothing) {
    struct Row {
        const char* layer;
        // A pointer to member lets one loop clear a different layer field in each row.
        engine::Handle<engine::TileLayer> MapDataExportManager::*field;
    } rows[] = {{"tilemapWalkable", &MapDataExportManager::tilemapWalkable},
                {"tilemapCollider", &MapDataExportManager::tilemapCollider},
                {"tilemapLeftWall", &MapDataExportManager::tilemapLeftWall}};
    for (const Row& r : rows) {
        // The handle is put back at the end of the row, so that the next row fails on its own
        // layer and its error names the right field.
        const auto kept = exporter->*r.field;
        exporter->*r.field = nullptr;
        const auto result = exporter->GeneratingMapData();
        EXPECT_FALSE(result.ok) << r.layer;
        // The message has to contain the name of the exporter's field, such as tilemapLeftWall,
        // not the scene object's name LeftWall.
        EXPECT_NE(result.error.find(r.layer), std::string::npos) << result.error;
        EXPECT_TRUE(result.written.empty());
        EXPECT_TRUE(FilesUnder(MapFolder()).empty()) << r.layer;
        exporter->*r.field = kept;
    }
    // A listed area without its layer stops the run before the first file as well.
    areas->lockAreaDataList[1].sourceMap = nullptr;
    EXPECT_FALSE(exporter->GeneratingMapData().ok);
    EXPECT_TRUE(FilesUnder(MapFolder()).empty());
    eng.application().dataPath.clear();
    EXPECT_FALSE(exporter->GeneratingMapData().ok);
}

TEST_F(FlatExportTest, AFileThatCannotBeWrittenEndsTheRunAndKeepsTheFilesBefore) {
    // The map folder is made when missing; a folder where the arrangeable file belongs
    // makes that write fail.
    std::filesystem::create_directories(MapFolder() + "/ArrangableTile.csv");
    // The walkable file is written before the arrangeable one, so exactly one file is complete
    // when the run stops.
    const auto result = exporter->GeneratingMapData();
    EXPECT_FALSE(result.ok);
    ASSERT_EQ(result.written.size(), 1u);
    const auto files = FilesUnder(MapFolder());
    // The blocking folder is not counted, since FilesUnder lists regular files only.
    EXPECT_EQ(files.size(), 1u);
    EXPECT_EQ(files.at("WalkableTile.csv"), Golden("flat").at("WalkableTile.csv"));
}

TEST_F(FlatExportTest, ThePartDataWritesTheSameAreaFilesFromTheLastRunsList) {
    ASSERT_TRUE(exporter->GeneratingMapData().ok);
    // Clears the first run's output, so the files found below can only come from SavePartData,
    // which also has to make the folder again.
    std::filesystem::remove_all(MapFolder());
    ASSERT_TRUE(exporter->InitAreaTilePartData());
    ASSERT_TRUE(exporter->SavePartData(","));
    const auto files = FilesUnder(MapFolder());
    EXPECT_EQ(files.size(), 2u);
    EXPECT_EQ(files.at("LockedArea2.csv"), "2|1");
    EXPECT_EQ(files.at("LockedArea1.csv"), "100001|1,200001|1");
    // -2 * 100000 + 3 = -199997: a negative y gives a negative key, and x is still added to it.
    EXPECT_EQ(MapDataExportManager::GetMapPosKey(3, -2), -199997);
}
