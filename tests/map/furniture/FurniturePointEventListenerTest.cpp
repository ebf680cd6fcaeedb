// The furniture press listener on the driven clock: the arrange state, how long a press
// is held and how it ends decide the press signals, the furniture event the scripts
// receive and the furniture object they find in the arrange-state singleton.
#include "map/furniture/FurniturePointEventListener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "map/furniture/FurnitureArrangeStateManager.h"
#include "platform/engine/Log.h"
#include "tests/map/MapInputFixture.h"

using BX::Map::FurnitureArrangeStateManager;
using BX::Map::FurniturePointEventListener;
using engine::SceneObject;

namespace {

// 64 frames add up to exactly 1 s and every sum in between is exact too, so a frame count can be
// read as a press length: 12 frames are 0.1875 s and 13 are 0.203125 s.
constexpr float kDt = 1.0f / 64;  // exact in binary: no press length falls on a frame edge

// Held leaves the pointer down through the frames after the hold, so whatever the row expects must
// come from the passing of time alone.
enum class End { Release, Exit, Held };
enum class Arranging { None, Furniture, Other };

// Tests call the pointer methods directly, without an event system, step the clock, and compare
// one ordered log of press signals and script events. Reading the log with TakeCalls also empties
// it, so an expectation covers just what happened since the previous read.
class FurniturePressTest : public maptest::MapInputWorld {
protected:
    void SetUp() override {
        MapInputWorld::SetUp();
        Frame(kDt);
        // The arrange-state singleton outlives the engine of a test, so what an earlier test left
        // in it would otherwise decide this test's clicks.
        manager().furnitureArrangeState = 0;
        manager().arrangingFurniture = nullptr;
    }
    static FurnitureArrangeStateManager& manager() { return FurnitureArrangeStateManager::Instance(); }

    // furniture -> sprite container -> sprite with the listener; the press signals go
    // into the same log as the bridge calls.
    FurniturePointEventListener* MakeFurniture(const std::string& name = "Chair") {
        // The depth matters: the listener reports the object two levels above its own, so
        // arrangingFurniture is expected to be this root and not the sprite or the container.
        furniture = SceneObject::Create(name);
        SceneObject* container = SceneObject::Create("SpriteContainer", furniture);
        SceneObject* sprite = SceneObject::Create("Sprite", container);
        auto* l = sprite->AddComponent<FurniturePointEventListener>();
        l->onPressStart.AddListener([this] { Note("onPressStart"); });
        l->onPressOver.AddListener([this] { Note("onPressOver"); });
        return l;
    }
    // The text is pasted between single quotes in a Lua statement, so it must hold no quote or
    // backslash. ASSERT_TRUE works here because the function returns void; a failure leaves Note
    // but not the test that called it.
    void Note(const char* what) { ASSERT_TRUE(lua->DoString(std::string("calls[#calls + 1] = '") + what + "'")); }
    // Frames of kDt until the press has lasted `seconds` of game time.
    void Hold(float seconds) {
        // Stops at the first frame at or past the length: 0.1 s takes 7 frames (0.109375 s) and
        // 1.3 s takes 84 (1.3125 s). With a time scale of 0 the loop would not end.
        const float from = engine::Time::time();
        while (engine::Time::time() - from < seconds) Frame(kDt);
    }

    // Root of the piece MakeFurniture made last. It is a plain pointer and is not cleared when a
    // test destroys the object.
    SceneObject* furniture = nullptr;
};

// The press table: arrange state x hold time x how it ends.
TEST_F(FurniturePressTest, ThePressTable) {
    // log is compared whole and in order, so a row fails on an extra call as well as on an absent
    // or misplaced one.
    struct Row {
        const char* why;
        int32_t state;
        float hold;
        End end;
        std::vector<std::string> log;
        Arranging arranging;
    };
    // A press passes two due times, one near 0.2 s for onPressStart and one near 1.2 s for the
    // long press. onPressOver follows only a press that had started, and comes before the
    // furniture event. State 2 mutes both click and long press, state 3 mutes the click alone, and
    // sliding off gives no event and records no furniture.
    const Row rows[] = {
        {"state 0, a short tap: a click without press signals", 0, 0.1f, End::Release, {"OnFurnitureClick"},
         Arranging::Furniture},
        {"state 0, released after 0.5 s", 0, 0.5f, End::Release, {"onPressStart", "onPressOver", "OnFurnitureClick"},
         Arranging::Furniture},
        {"state 0, held past 1.2 s: a long press, the release sends nothing", 0, 1.3f, End::Release,
         {"onPressStart", "onPressOver", "OnFurnitureLongPress"}, Arranging::Furniture},
        {"state 1, a short tap with nothing arranged", 1, 0.1f, End::Release, {"OnFurnitureArrangeClick"},
         Arranging::Furniture},
        {"state 1, a long press", 1, 1.3f, End::Held, {"onPressStart", "onPressOver", "OnFurnitureLongPress"},
         Arranging::Furniture},
        {"state 2, held 5 s and released: no event", 2, 5, End::Release, {"onPressStart", "onPressOver"},
         Arranging::None},
        {"state 0, slides off after 0.3 s", 0, 0.3f, End::Exit, {"onPressStart", "onPressOver"}, Arranging::None},
        {"state 0, slides off at once: nothing", 0, 0.1f, End::Exit, {}, Arranging::None},
        {"state 3 clicks like 2", 3, 0.1f, End::Release, {}, Arranging::None},
        {"state 3 long-presses like 0", 3, 1.3f, End::Held, {"onPressStart", "onPressOver", "OnFurnitureLongPress"},
         Arranging::Furniture},
    };
    // Each row gets a fresh listener and an empty arrangingFurniture, because in state 1 a piece
    // left from the row before would block the click.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        manager().furnitureArrangeState = r.state;
        manager().arrangingFurniture = nullptr;
        FurniturePointEventListener* l = MakeFurniture();
        l->OnPointerDown();
        Hold(r.hold);
        if (r.end == End::Release) l->OnPointerUp();
        if (r.end == End::Exit) l->OnPointerExit();
        // Frames after the end of the press give a late long press the chance to show up in the
        // log.
        Frames(3, kDt);
        l->OnPointerUp();  // a later release elsewhere sends nothing more
        EXPECT_EQ(TakeCalls(), r.log);
        EXPECT_EQ(manager().arrangingFurniture.Get(), r.arranging == Arranging::Furniture ? furniture : nullptr);
        EXPECT_FALSE(l->isPressing);
        EXPECT_FALSE(l->startPress);
        engine::DestroyImmediate(furniture);
    }
}

// Counts frames around both due times. 12 + 1 frames reach 0.203125 s, where the start falls due;
// 63 more make 1.1875 s, still short of the long press, and the 77th frame reaches 1.203125 s.
// Time runs from the pointer going down, not from onPressStart.
TEST_F(FurniturePressTest, TheStartAndTheLongPressFallInTheFramesTheyAreDue) {
    FurniturePointEventListener* l = MakeFurniture();
    l->OnPointerDown();
    EXPECT_EQ(l->startPressTime, engine::Time::time());
    Frames(12, kDt);  // 0.1875 s
    EXPECT_FALSE(l->startPress);
    Frame(kDt);  // 0.203 s
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"onPressStart"});
    Frames(63, kDt);  // 1.1875 s
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{});
    Frame(kDt);  // 1.203 s
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"onPressOver", "OnFurnitureLongPress"}));
}

// A single 1.5 s frame jumps over both due times, so one update has to send the start before the
// over signal and the long press.
TEST_F(FurniturePressTest, OneLongFrameGivesAllThreeInOrder) {
    FurniturePointEventListener* l = MakeFurniture();
    l->OnPointerDown();
    Frame(1.5f);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"onPressStart", "onPressOver", "OnFurnitureLongPress"}));
}

TEST_F(FurniturePressTest, AnotherPieceBeingArrangedBlocksTheArrangeClickUntilItIsDestroyed) {
    manager().furnitureArrangeState = 1;
    SceneObject* other = SceneObject::Create("Table");
    manager().arrangingFurniture = other;
    FurniturePointEventListener* l = MakeFurniture();
    l->OnPointerDown();
    Frame(kDt);
    l->OnPointerUp();
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{});
    EXPECT_EQ(manager().arrangingFurniture.Get(), other);
    // The manager's reference reads as null once its object is destroyed, which frees the arrange
    // click without anyone resetting the field. The same listener then takes the second press, so
    // the blocked one left nothing behind.
    engine::DestroyImmediate(other);
    l->OnPointerDown();
    Frame(kDt);
    l->OnPointerUp();
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"OnFurnitureArrangeClick"});
    EXPECT_EQ(manager().arrangingFurniture.Get(), furniture);
}

TEST_F(FurniturePressTest, TheGameClockHoldsPressesWhileTimeStandsStill) {
    FurniturePointEventListener* l = MakeFurniture();
    l->OnPointerDown();
    engine::Time::SetTimeScale(0);
    // 200 frames are 3.125 s of unscaled time, well past the long press, yet the release still
    // counts as a short tap because the press length is measured in game time.
    Frames(200, kDt);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{});
    engine::Time::SetTimeScale(1);
    l->OnPointerUp();
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"OnFurnitureClick"});
}

TEST_F(FurniturePressTest, ADisabledListenerEndsItsPressAsIfThePointerLeft) {
    FurniturePointEventListener* l = MakeFurniture();
    l->OnPointerDown();
    Hold(0.3f);
    // Deactivating closes the started press with onPressOver but no click. The 2 s hold after
    // reactivation would be long enough for a long press if the old one were still running.
    l->sceneObject()->SetActive(false);  // the sprite goes back to its pool
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"onPressStart", "onPressOver"}));
    l->sceneObject()->SetActive(true);
    Hold(2);
    l->OnPointerUp();
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{}) << "no stale long press when it comes back";
}

TEST_F(FurniturePressTest, AListenerWithoutTheFurnitureParentsSendsNothing) {
    // Capturing starts before the component is added, so a warning from its creation would be
    // counted along with one from the press.
    engine::LogCapture cap;
    SceneObject* sprite = SceneObject::Create("LooseSprite");
    auto* l = sprite->AddComponent<FurniturePointEventListener>();
    SceneObject* kept = SceneObject::Create("Kept");
    manager().arrangingFurniture = kept;
    l->OnPointerDown();
    Frame(kDt);
    l->OnPointerUp();
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{});
    EXPECT_EQ(manager().arrangingFurniture.Get(), kept);
    EXPECT_EQ(cap.Warnings(), std::vector<std::string>{
                                  "FurniturePointEventListener: LooseSprite is not under a sprite container of a "
                                  "furniture object"});
    EXPECT_FALSE(l->isPressing);
}

TEST(FurnitureArrangeStateManagerTest, OneInstanceForTheProcessThatOutlivesEngineRuns) {
    FurnitureArrangeStateManager* first = nullptr;
    {
        // The inner scope destroys the first engine before the second is made. The plain values
        // survive that, while the object reference reads null because the piece belonged to the
        // first engine.
        engine::Engine eng;
        first = &FurnitureArrangeStateManager::Instance();
        first->furnitureArrangeState = 2;
        first->isFishGo = true;
        first->arrangingFurniture = SceneObject::Create("Piece");
    }
    engine::Engine again;
    EXPECT_EQ(&FurnitureArrangeStateManager::Instance(), first);
    EXPECT_EQ(first->furnitureArrangeState, 2);
    EXPECT_TRUE(first->isFishGo);
    EXPECT_EQ(first->arrangingFurniture.Get(), nullptr) << "its object went with its engine run";
}

}  // namespace
