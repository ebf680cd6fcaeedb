// The demo's shop map as the newer bundle set carries it: the template loads from its
// bundle with every tile, furniture and character sprite, a path found from the shop's
// door to the shelf is walked with the animation turning with the direction, and the
// map layer files in the set are what the exporters write from the template today.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>

#include "content/bundles/BundleManager.h"
#include "content/resources/BXSpritesInfo.h"
#include "content/resources/ResourceManager.h"
#include "foundation/framedriver/CoroutineManager.h"
#include "map/MapComponentTypes.h"
#include "map/TilePathFinder.h"
#include "map/characters/CharacterSkeletonAnimationController.h"
#include "map/characters/CharacterWorldSkeleton.h"
#include "map/characters/PlayerController.h"
#include "map/characters/WalkPrinter.h"
#include "map/layers/MapLockedAreaDataManager.h"
#include "map/tiles/LayerCells.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ObjectTree.h"
#include "platform/engine/SpriteRenderer.h"
#include "presentation/skeleton/SkeletonWrap.h"
#include "tests/map/layers/MapExportFixture.h"
#include "tests/support/TempDir.h"
#include "tools/bundle-builder/BundleBuilder.h"
#include "tools/map-export/MapExportTool.h"

namespace fs = std::filesystem;
using namespace BX::Map;

namespace {

// The path is fixed at compile time, so the set is found from any working directory.
const std::string kDemoSet = std::string(BX_SOURCE_DIR) + "/demo/bundles/v2";

// Gives each test a fresh engine with the shop map standing in it. The suite packs the set into a
// temporary folder once; SetUp then points the engine at that folder, sets the manifest, lets the
// bundles load over some frames and instantiates the map. TearDown drops the singletons, so the
// next test loads everything anew.
class ShopMapDemo : public ::testing::Test {
protected:
    // The set is built once per process: the device folders are found once per run.
    static fs::path Out() { return fs::temp_directory_path() / ("bx-shopmap-" + std::to_string(::getpid())); }
    // The result is kept here and asserted in SetUp, so a failed build stops each test before it
    // touches the bundles.
    static void SetUpTestSuite() { built_ = BX::Tools::BuildBundles({kDemoSet, (Out() / "Bundles").string(), "", 0}); }
    static void TearDownTestSuite() { fs::remove_all(Out()); }
    static inline bool built_ = false;

    // TearDown runs before the fixture's members are destroyed, so the singletons it drops go
    // while the engine still exists.
    engine::Engine eng;
    engine::SceneObject* map = nullptr;

    void SetUp() override {
        // After a failed ASSERT in SetUp googletest skips the test body, so the tests can use map
        // without checking it.
        ASSERT_TRUE(built_);
        eng.application().streamingAssetsPath = Out().string();
        auto* bm = BX::BundleManager::Instance();
        bm->bundleManifest = BX::Bundle::BundleManifest::CreateFromFile((Out() / "Bundles/BundleManifest.dat").string());
        ASSERT_NE(bm->bundleManifest, nullptr);
        BX::BXSpritesInfo::RegisterDecoder();
        BX::CoroutineManager::Instance()->StartRoutine(bm->GetAllAssetBundles());
        // The routine does its loading across frames, so the engine has to run before readiness is
        // asked for; eight frames must be enough.
        eng.RunFrames(8);
        ASSERT_TRUE(BX::ResourceManager::Instance()->IsReady());
        // The component types are registered before the template that uses them is instantiated.
        RegisterMapTypes();
        auto asset = BX::ResourceManager::Instance()->Load<engine::DataAsset>("Templates/Map/ShopMap.template");
        ASSERT_NE(asset, nullptr);
        engine::LogCapture log;
        map = engine::InstantiateTemplate(*asset);
        ASSERT_NE(map, nullptr);
        // The streamed message is evaluated on failure alone, when the list has an entry, so
        // front() is not reached with an empty one.
        EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    }
    void TearDown() override {
        BX::Skeleton::SkeletonWrap::DestroyInstance();
        BX::BundleManager::DestroyInstance();
        BX::ResourceManager::DestroyInstance();
    }

    template <class T>
    T* At(const char* path) const {
        // The path runs from the map downward, as in "Furniture/Counter". One that names no object
        // gives null instead of reaching through a missing transform.
        engine::Transform* t = map->transform().Find(path);
        return t ? t->sceneObject()->GetComponent<T>() : nullptr;
    }
    // Turns a marker's world position into a cell of the Walkable grid, so the ends of the walk
    // follow the markers in the template. The whole-number cell becomes floats because the path
    // finder takes MapVector2.
    MapVector2 CellOf(const char* marker) const {
        const engine::Vector3Int c = At<engine::TileLayer>("Walkable")->WorldToCell(map->transform().Find(marker)->position());
        return {static_cast<float>(c.x), static_cast<float>(c.y)};
    }
};

}  // namespace

TEST_F(ShopMapDemo, TheTemplateBringsItsLayersFurnitureAndCharacterWithTheirSprites) {
    std::vector<engine::TileQuad> quads;
    At<engine::TileLayer>("Floor")->GetTileQuads(quads);
    EXPECT_EQ(quads.size(), 24u);  // half the 8 x 6 floor; the shade layer has the other half
    // The same vector is passed again and must hold 24 afterwards, not 48: GetTileQuads replaces
    // what was in it.
    At<engine::TileLayer>("FloorShade")->GetTileQuads(quads);
    EXPECT_EQ(quads.size(), 24u);
    At<engine::TileLayer>("RightWall")->GetTileQuads(quads);
    EXPECT_EQ(quads.size(), 6u);
    EXPECT_FALSE(At<engine::TileLayer>("Walkable")->enabled());  // data layers are not drawn
    for (const char* f : {"Furniture/Counter", "Furniture/Shelf", "Furniture/Table", "Furniture/Plant", "LockedArea2/Cross"})
        EXPECT_NE(At<engine::SpriteRenderer>(f)->sprite, nullptr) << f;
    auto* areas = map->GetComponent<MapLockedAreaDataManager>();
    EXPECT_EQ(areas->GetMaxAreaId(), 3);
    // References inside the template must come out as the live objects of this instance, so they
    // are compared by identity with what a lookup by path gives.
    EXPECT_EQ(areas->GetUnlockAreaCrossById(2).Get(), map->transform().Find("LockedArea2/Cross")->sceneObject());
    auto* walker = At<PlayerController>("ShopGirl");
    EXPECT_EQ(walker->tilemap.Get(), At<engine::TileLayer>("Walkable"));
    EXPECT_EQ(At<CharacterSkeletonAnimationController>("ShopGirl")->faceSkinName, "ALL/girl_f_body");
}

// The girl is the default skeleton from the set's spine bundle; along the walk her skin,
// mirror and animation follow the direction she heads in, and she stands idle at the end.
TEST_F(ShopMapDemo, TheGirlIsASkeletonWhoseAnimationTurnsWithTheWalk) {
    auto* girl = At<CharacterWorldSkeleton>("ShopGirl/Skeleton");
    ASSERT_NE(girl, nullptr);
    ASSERT_TRUE(girl->runtime() && girl->runtime()->valid());
    EXPECT_EQ(At<CharacterSkeletonAnimationController>("ShopGirl")->skeleton(), girl);
    auto* world = dynamic_cast<skeleton::WorldSkeleton*>(girl->runtime());
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->meshRenderer()->sortingOrder, 20);
    // The first step runs the starts, after which the idle animation is expected on the track.
    eng.Step(1.0f / 30);
    // An empty track reads as an empty string, so a missing animation fails the comparison instead
    // of dereferencing an empty optional.
    auto playing = [&] {
        const auto entry = girl->animationState()->GetCurrent(0);
        return entry ? std::string(entry->animationName) : "";
    };
    EXPECT_EQ(playing(), "idle_f");
    EXPECT_EQ(*girl->skinName(), "ALL/girl_f_body");

    auto table = std::make_shared<WalkableTable>();
    // The order matters: walkable cells are written as 1, then the collider layer's cells as 0
    // over them. Swapped, a cell on both layers would end up walkable.
    SetLayerInWalkableTable(*At<engine::TileLayer>("Walkable"), 1, *table);
    SetLayerInWalkableTable(*At<engine::TileLayer>("Collider"), 0, *table);
    auto path = TilePathFinder::Instance().GetPath(table, CellOf("Walk/From"), CellOf("Walk/To"));
    ASSERT_TRUE(path);
    auto* walker = At<PlayerController>("ShopGirl");
    walker->SetPath(*path);
    WalkPrinter printer(walker);
    std::set<std::string> looks;  // skin, mirror and animation seen while walking
    bool stopped = false;
    // 300 frames at 30 a second cap the walk at 10 s. The frame with the stop line leaves the loop
    // before the checks, because no walk animation is due once she stands.
    for (int frame = 0; frame < 300 && !stopped; ++frame) {
        eng.Step(1.0f / 30);
        const auto line = printer.Poll();
        stopped = line && line->find("stops") != std::string::npos;
        if (stopped) break;
        // The look has two independent halves: the three upward directions show the back, and the
        // three rightward ones are mirrored. UpRight is both, so it needs the back skin, walk_b
        // and a scale of -1; Left and Down are neither.
        const bool back = walker->moveDirection == MoveDirection::Up || walker->moveDirection == MoveDirection::UpLeft ||
                          walker->moveDirection == MoveDirection::UpRight;
        const bool mirrored = walker->moveDirection == MoveDirection::Right ||
                              walker->moveDirection == MoveDirection::DownRight ||
                              walker->moveDirection == MoveDirection::UpRight;
        ASSERT_EQ(playing(), back ? "walk_b" : "walk_f") << MoveDirectionName(walker->moveDirection);
        ASSERT_EQ(*girl->skinName(), back ? "ALL/girl_b_body" : "ALL/girl_f_body");
        ASSERT_EQ(girl->scaleX(), mirrored ? -1 : 1);
        looks.insert(*girl->skinName() + (mirrored ? " mirrored " : " ") + playing());
    }
    ASSERT_TRUE(stopped);
    // A walk in a single direction would pass the loop above while proving nothing about turning.
    EXPECT_GE(looks.size(), 2u);
    eng.Step(1.0f / 30);
    // The prefix alone is compared, since the ending, _f or _b, depends on the last leg of the
    // route found.
    EXPECT_EQ(playing().substr(0, 5), "idle_");
    EXPECT_FALSE(world->drawing().mesh->vertices.empty());
}

TEST_F(ShopMapDemo, TheGirlWalksAFoundPathFromTheDoorToTheShelfTurningAsSheGoes) {
    auto table = std::make_shared<WalkableTable>();
    SetLayerInWalkableTable(*At<engine::TileLayer>("Walkable"), 1, *table);
    SetLayerInWalkableTable(*At<engine::TileLayer>("Collider"), 0, *table);
    const MapVector2 from = CellOf("Walk/From"), to = CellOf("Walk/To");
    // Pinning the cells makes a moved marker or grid fail here, with a clear message, and not
    // later as a puzzling route.
    EXPECT_EQ(from, (MapVector2{-1, 2}));
    EXPECT_EQ(to, (MapVector2{3, 4}));  // between the shelf and the table
    auto path = TilePathFinder::Instance().GetPath(table, from, to);
    ASSERT_TRUE(path);
    auto* walker = At<PlayerController>("ShopGirl");
    walker->SetPath(*path);
    WalkPrinter printer(walker);
    std::vector<std::string> lines;
    std::set<MoveDirection> directions;
    for (int frame = 0; frame < 300 && (lines.empty() || lines.back().find("stops") == std::string::npos); ++frame) {
        eng.Step(1.0f / 30);
        // One Poll a frame is enough: a leg takes 0.2 s, six frames of 1/30 s. The direction is
        // noted along with a line, so the set holds the headings she set out or stopped in.
        if (auto line = printer.Poll()) {
            lines.push_back(*line);
            directions.insert(walker->moveDirection);
        }
    }
    ASSERT_FALSE(lines.empty());
    // Her own cell comes first and gets no line: a path of five points would give four lines of
    // setting out and one stop, five again.
    EXPECT_EQ(lines.size(), path->size());  // one line per point set out for, and the stop
    // Searching backwards from position 0 can match at the start alone, which makes this a prefix
    // test and leaves the final facing open.
    EXPECT_EQ(lines.back().rfind("walk: stops at (3, 4) facing ", 0), 0u) << lines.back();
    EXPECT_GE(directions.size(), 3u);
    for (const std::string& l : lines) std::printf("%s\n", l.c_str());
}

// Works on files alone, so it stays outside the fixture. The template's source text is exported
// into a temporary project and compared with the files kept in the set; a template changed without
// a new export makes the two differ.
TEST(ShopMapDemoFiles, TheSetsMapLayerFilesAreWhatTheTemplateExportsToday) {
    bxtest::TempDir project;
    const std::string text = bxtest::TempDir::Read(kDemoSet + "/Templates/Map/ShopMap.template");
    const auto run = BX::Tools::ExportMapTree(text, project.path());
    ASSERT_TRUE(run.ok) << (run.errors.empty() ? "" : run.errors.front());
    EXPECT_EQ(run.written.size(), 19u);
    const auto exported = bxtest::MapExportFixture::FilesUnder(project.path("BXResources/Data/Map/Csv"));
    auto inSet = bxtest::MapExportFixture::FilesUnder(kDemoSet + "/Data/Map/Csv");
    // The furniture tables share the folder but are authored by hand, not exported.
    std::erase_if(inSet, [](const auto& file) { return file.first.starts_with("Furniture/"); });
    EXPECT_EQ(exported, inSet)
        << "run tools/map-export (see its README) after changing the shop map";
}
