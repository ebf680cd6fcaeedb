// The two furniture tables as the map component loads them when it starts: the line
// ends, the size table's header, repeated ids, bad lines and missing tables, and the
// exact lines it writes to the log.
#include "map/furniture/MapManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "tests/map/furniture/FurnitureFixture.h"

using BX::Map::FurnitureBaseInfo;
using BX::Map::FurnitureSizeInfo;
using BX::Map::MapManager;

namespace {

// Taken from the component itself, so the texts are stored under the same paths it loads from.
constexpr const char* kSize = MapManager::kFurnitureSizeTable;
constexpr const char* kConf = MapManager::kFurnitureConfTable;

// Tables have to be put into the loader before Start, since the component reads them as it starts.
// A table that was not put makes the loader return null, which is how a test plays a missing file.
class MapManagerTablesTest : public maptest::TableWorld {
protected:
    // A map component, started: both tables loaded.
    MapManager* Start() {
        // Adding the component does not load the tables yet; the step runs its start, and both
        // dictionaries are filled when this returns.
        auto* m = engine::SceneObject::Create("Map")->AddComponent<MapManager>();
        eng.Step(0.1f);
        return m;
    }
    // Builds the expected dictionary keyed by furnitureID, so the order of the rows given here
    // does not matter.
    static std::map<int32_t, FurnitureSizeInfo> Sizes(std::initializer_list<FurnitureSizeInfo> rows) {
        std::map<int32_t, FurnitureSizeInfo> m;
        for (const auto& r : rows) m[r.furnitureID] = r;
        return m;
    }
};

// The size table begins with a header line and the furniture table does not, so its first line is
// already data. The log shows the size table being read first.
TEST_F(MapManagerTablesTest, StartingLoadsBothTablesAndLogsThemAsTheyAre) {
    const std::string size = "furnitureID,width,height\r\n7,2,3\r\n8,1,1\r\n";
    const std::string conf = "7,1,2,0,5,100\r\n";
    loader.Put(kSize, size);
    loader.Put(kConf, conf);
    engine::LogCapture cap;
    MapManager* m = Start();
    EXPECT_EQ(MapManager::instance(), m);
    EXPECT_EQ(m->furnitureSizeInfoDic, Sizes({{7, 2, 3}, {8, 1, 1}})) << "the header is skipped";
    // An assertion that stops the test, because at(7) below would throw on an empty dictionary.
    ASSERT_EQ(m->furnitureBaseInfoDic.size(), 1u);
    EXPECT_EQ(m->furnitureBaseInfoDic.at(7), FurnitureBaseInfo(7, 1, 2, 0, 5, 100));
    // Each text is logged unaltered, line ends included, and the furniture row adds a line of its
    // own while the size rows add none.
    EXPECT_EQ(cap.Infos(), (std::vector<std::string>{
                               "fileStr:" + size, "fileStr:" + conf,
                               "FurnitureBaseInfo id:7,furnitureType:1,operateType:2,outDoorPosition:0,prettyPoint:5,"
                               "price:100"}));
    EXPECT_EQ(cap.Errors(), std::vector<std::string>{});
}

// Line ends: CR LF as written by the table tool, a last row without one, lone LFs.
TEST_F(MapManagerTablesTest, RowsAreReadWhateverTheLineEnds) {
    struct Case {
        const char* why;
        std::string size, conf;
    };
    // All cases spell the same two rows, so one expectation serves them. Extra columns are ignored
    // whatever they hold: "8,0,0,0,0,1,extra" still gives the six integers of id 8.
    const Case cases[] = {
        {"CR LF everywhere", "id,w,h\r\n7,2,3\r\n8,1,1\r\n", "7,1,2,0,5,100\r\n8,0,0,0,0,1\r\n"},
        {"no line end after the last row", "id,w,h\r\n7,2,3\r\n8,1,1", "7,1,2,0,5,100\r\n8,0,0,0,0,1"},
        {"lone line feeds", "id,w,h\n7,2,3\n8,1,1\n", "7,1,2,0,5,100\n8,0,0,0,0,1\n"},
        {"mixed", "id,w,h\r\n7,2,3\n8,1,1\r\n", "7,1,2,0,5,100\n8,0,0,0,0,1\r\n"},
        {"columns beyond the ones read", "id,w,h,name\r\n7,2,3,sofa\r\n8,1,1,x\r\n",
         "7,1,2,0,5,100,9,9\r\n8,0,0,0,0,1,extra\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        loader.Put(kSize, c.size);
        loader.Put(kConf, c.conf);
        engine::LogCapture cap;
        MapManager* m = Start();
        EXPECT_EQ(m->furnitureSizeInfoDic, Sizes({{7, 2, 3}, {8, 1, 1}}));
        EXPECT_EQ(m->furnitureBaseInfoDic.size(), 2u);
        EXPECT_EQ(m->furnitureBaseInfoDic.at(8), FurnitureBaseInfo(8, 0, 0, 0, 0, 1));
        EXPECT_EQ(cap.Errors(), std::vector<std::string>{});
        // Removes this case's map object so that the next case starts with a single map component.
        engine::DestroyImmediate(m->sceneObject());
    }
}

// Rows are taken in file order, so the last one wins as a whole: id 7 ends with width 4 and height
// 5, and with price 250 instead of 100.
TEST_F(MapManagerTablesTest, ALaterRowOfTheSameIdReplacesTheEarlierOne) {
    loader.Put(kSize, "id,w,h\r\n7,2,3\r\n7,4,5\r\n");
    loader.Put(kConf, "7,1,2,0,5,100\r\n7,1,2,0,5,250\r\n");
    MapManager* m = Start();
    EXPECT_EQ(m->furnitureSizeInfoDic, Sizes({{7, 4, 5}}));
    EXPECT_EQ(m->furnitureBaseInfoDic.at(7).price, 250);
}

// A bad line is logged and skipped; the rest of its table and the other table load.
TEST_F(MapManagerTablesTest, ABadLineIsLoggedAndSkippedAndTheTablesLoadOnTheirOwn) {
    loader.Put(kSize, "id,w,h\r\n7,2,3\r\n8,x,1\r\n\r\n9,1\r\n10,1,2\r\n99999999999,1,1\r\n");
    loader.Put(kConf, "7,1,2,0,5\r\n8,1,2,0,5,100\r\n");
    engine::LogCapture cap;
    MapManager* m = Start();
    EXPECT_EQ(m->furnitureSizeInfoDic, Sizes({{7, 2, 3}, {10, 1, 2}}));
    ASSERT_EQ(m->furnitureBaseInfoDic.size(), 1u);
    EXPECT_TRUE(m->furnitureBaseInfoDic.count(8));
    EXPECT_EQ(cap.Errors(), (std::vector<std::string>{
                                "FurnitureSize.csv line 3 is not 3 integers, skipped: \"8,x,1\"",
                                "FurnitureSize.csv line 4 is not 3 integers, skipped: \"\"",
                                "FurnitureSize.csv line 5 is not 3 integers, skipped: \"9,1\"",
                                "FurnitureSize.csv line 7 is not 3 integers, skipped: \"99999999999,1,1\"",
                                "ConfFurniture.csv line 1 is not 6 integers, skipped: \"7,1,2,0,5\"",
                            }));
}

TEST_F(MapManagerTablesTest, AMissingTableIsReportedAndTheOtherStillLoads) {
    loader.Put(kConf, "7,1,2,0,5,100\r\n");
    engine::LogCapture cap;
    MapManager* m = Start();
    EXPECT_TRUE(m->furnitureSizeInfoDic.empty());
    EXPECT_EQ(m->furnitureBaseInfoDic.size(), 1u);
    // A missing table is reported at info level, and the message comes first because the size
    // table is loaded before the other.
    EXPECT_EQ(cap.Infos().front(), "FurnitureSize.csv is not exist");

    engine::LogCapture second;
    loader.Put(kSize, "id,w,h\r\n7,2,3\r\n");
    // The first map still exists here, so this shows that a later component takes over the
    // instance.
    auto* other = engine::SceneObject::Create("Map2")->AddComponent<MapManager>();
    other->furnitureBaseInfoDic[1] = {};
    eng.Step(0.1f);
    EXPECT_EQ(MapManager::instance(), other) << "the last one made";
    EXPECT_EQ(other->furnitureSizeInfoDic.size(), 1u);
}

// An empty asset differs from a missing one: it is found, so no message says otherwise, and not
// even its text is logged.
TEST_F(MapManagerTablesTest, AnEmptyTableLoadsNothingAndSaysNothing) {
    loader.Put(kSize, "");
    loader.Put(kConf, "");
    engine::LogCapture cap;
    MapManager* m = Start();
    EXPECT_TRUE(m->furnitureSizeInfoDic.empty());
    EXPECT_TRUE(m->furnitureBaseInfoDic.empty());
    EXPECT_EQ(cap.Count(), 0u);
    // A header alone is a table without rows.
    loader.Put(kSize, "id,w,h\r\n");
    engine::LogCapture again;
    // Calling the loader method directly reads the new text without a second component. Only
    // errors are checked, since a text that is not empty is itself logged as info.
    m->LoadFurnitureSizeInfo();
    EXPECT_TRUE(m->furnitureSizeInfoDic.empty());
    EXPECT_EQ(again.Errors(), std::vector<std::string>{});
}

// Destroying the map object has to clear the static instance, or callers would be left with a
// dangling pointer.
TEST_F(MapManagerTablesTest, TheInstanceIsNoneOnceItsComponentIsGone) {
    MapManager* m = Start();
    engine::DestroyImmediate(m->sceneObject());
    EXPECT_EQ(MapManager::instance(), nullptr);
}

}  // namespace
