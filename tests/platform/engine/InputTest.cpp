// Pointer and touch input: what the host feeds between frames is what the next frame
// sees, with the phases a touch screen gives.
#include "platform/engine/Input.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

using engine::Input;
using engine::Touch;
using engine::TouchPhase;
using engine::Vector2;

namespace {

// What one frame's Update saw.
struct Seen {
    std::vector<Touch> touches;
    bool held = false, down = false, up = false;
    engine::Vector3 pointer;
    std::optional<Vector2> afterFeed;  // touch 0's position after the Update fed a move
};

struct Recorder : engine::Component {
    // Must be set before the first Step, since Update writes through it without a check; SetUp
    // points it at the fixture's vector.
    std::vector<Seen>* frames = nullptr;
    std::vector<Vector2> feedInUpdate;  // moves finger 1 to these, one per frame
    void Update() override {
        Seen s;
        for (int i = 0; i < Input::touchCount(); ++i) s.touches.push_back(Input::GetTouch(i));
        s.held = Input::GetMouseButton(0);
        s.down = Input::GetMouseButtonDown(0);
        s.up = Input::GetMouseButtonUp(0);
        s.pointer = Input::mousePosition();
        // Stored before anything is fed, so the entry holds what the frame began with. The
        // position read after the feed is then added to the stored copy, not to s.
        frames->push_back(s);
        if (!feedInUpdate.empty()) {
            Input::MoveTouch(1, feedInUpdate.front());
            feedInUpdate.erase(feedInUpdate.begin());
            frames->back().afterFeed = Input::GetTouch(0).position;
        }
    }
};

class TouchInputTest : public ::testing::Test {
protected:
    engine::Engine eng;
    std::vector<Seen> frames;
    Recorder* rec = nullptr;

    void SetUp() override {
        // Input is reached through static calls and is not a member of the fixture, so it is
        // cleared here before the recorder sees its first frame.
        Input::Reset();
        rec = engine::SceneObject::Create("Recorder")->AddComponent<Recorder>();
        rec->frames = &frames;
    }
    // Runs one frame and returns what its Update saw. The reference points into frames, which
    // grows with every step, so it is good only until the next call. Tests that step again first
    // copy it into a Seen.
    const Seen& Frame() {
        eng.Step(1.0f / 30);
        return frames.back();
    }
};

// Uses EXPECT, not ASSERT, so one wrong field does not hide the others.
void ExpectTouch(const Touch& t, int finger, TouchPhase phase, Vector2 pos, Vector2 delta) {
    EXPECT_EQ(t.fingerId, finger);
    EXPECT_EQ(t.phase, phase);
    EXPECT_EQ(t.position, pos);
    EXPECT_EQ(t.deltaPosition, delta);
}

}  // namespace

TEST_F(TouchInputTest, ATouchPressedMovedHeldAndReleasedGivesEachPhaseInItsFrame) {
    EXPECT_TRUE(Frame().touches.empty());
    Input::BeginTouch(1, {100, 200});
    const Seen began = Frame();
    ASSERT_EQ(began.touches.size(), 1u);
    // A touch that has just begun has no earlier position to measure from, so its delta is zero.
    ExpectTouch(began.touches[0], 1, TouchPhase::Began, {100, 200}, {0, 0});

    Input::MoveTouch(1, {110, 190});
    Input::MoveTouch(1, {130, 185});  // two moves between frames: one movement
    const Seen moved = Frame();
    ASSERT_EQ(moved.touches.size(), 1u);
    // The delta runs from the position the last frame saw, not from the last move: 130 - 100 = 30
    // and 185 - 200 = -15. The stop at {110, 190} leaves no trace.
    ExpectTouch(moved.touches[0], 1, TouchPhase::Moved, {130, 185}, {30, -15});

    const Seen held = Frame();  // nothing fed: held still
    ASSERT_EQ(held.touches.size(), 1u);
    ExpectTouch(held.touches[0], 1, TouchPhase::Stationary, {130, 185}, {0, 0});

    Input::MoveTouch(1, {130, 185});  // a move to the same place is no movement
    ExpectTouch(Frame().touches.at(0), 1, TouchPhase::Stationary, {130, 185}, {0, 0});

    Input::EndTouch(1, {140, 185});  // lifted after a last movement
    const Seen ended = Frame();
    ASSERT_EQ(ended.touches.size(), 1u);
    // The last movement is part of the Ended frame, with delta 140 - 130 = 10; it gets no Moved
    // frame of its own.
    ExpectTouch(ended.touches[0], 1, TouchPhase::Ended, {140, 185}, {10, 0});

    EXPECT_TRUE(Frame().touches.empty()) << "gone in the frame after its end";
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(TouchInputTest, ATapBetweenTwoFramesStillBeginsAndEndsInFramesOfTheirOwn) {
    Input::BeginTouch(4, {5, 5});
    Input::MoveTouch(4, {6, 5});
    Input::EndTouch(4);
    // The move came before any frame had seen the touch, so it shifts the place where the touch
    // begins: {6, 5} with no delta. The end, fed in the same gap, waits for the next frame.
    ExpectTouch(Frame().touches.at(0), 4, TouchPhase::Began, {6, 5}, {0, 0});
    ExpectTouch(Frame().touches.at(0), 4, TouchPhase::Ended, {6, 5}, {0, 0});
    EXPECT_TRUE(Frame().touches.empty());

    // The same finger again at once: the new touch begins after the old one's end.
    Input::BeginTouch(4, {1, 1});
    Input::EndTouch(4);
    Input::BeginTouch(4, {2, 2});
    // Three frames are needed for begin, end, begin. The second begin is accepted although no
    // frame has seen the first touch yet, and it waits until the old touch has shown its end.
    ExpectTouch(Frame().touches.at(0), 4, TouchPhase::Began, {1, 1}, {0, 0});
    const Seen both = Frame();
    ASSERT_EQ(both.touches.size(), 1u) << "one touch per finger in a frame";
    EXPECT_EQ(both.touches[0].phase, TouchPhase::Ended);
    ExpectTouch(Frame().touches.at(0), 4, TouchPhase::Began, {2, 2}, {0, 0});
}

TEST_F(TouchInputTest, InputFedInsideAFrameCountsFromTheNextOne) {
    Input::BeginTouch(1, {0, 0});
    // Update takes one of these per frame, after recording. The move to 10 is fed in frame 1 and
    // seen in frame 2; the move to 25 is fed in frame 2 and seen in frame 3 with delta 25 - 10 =
    // 15. Frame 4 has nothing new and is Stationary.
    rec->feedInUpdate = {{10, 0}, {25, 0}};
    const Seen first = Frame();
    ExpectTouch(first.touches.at(0), 1, TouchPhase::Began, {0, 0}, {0, 0});
    EXPECT_EQ(first.afterFeed, Vector2(0, 0)) << "the rest of the frame sees no change";
    ExpectTouch(Frame().touches.at(0), 1, TouchPhase::Moved, {10, 0}, {10, 0});
    ExpectTouch(Frame().touches.at(0), 1, TouchPhase::Moved, {25, 0}, {15, 0});
    ExpectTouch(Frame().touches.at(0), 1, TouchPhase::Stationary, {25, 0}, {0, 0});
}

TEST_F(TouchInputTest, TouchesAreListedInTheOrderTheyWentDown) {
    Input::BeginTouch(7, {10, 10});
    // Finger 7 uses up its Began here, so the next frame shows it Stationary beside the new finger
    // 3.
    Frame();
    Input::BeginTouch(3, {50, 50});
    const Seen two = Frame();
    ASSERT_EQ(two.touches.size(), 2u);
    ExpectTouch(two.touches[0], 7, TouchPhase::Stationary, {10, 10}, {0, 0});
    ExpectTouch(two.touches[1], 3, TouchPhase::Began, {50, 50}, {0, 0});

    // A cancelled touch is still listed for one frame, at its old index, and then drops out.
    // Finger 3 moves from index 1 to 0, so a touch must be followed across frames by fingerId and
    // not by index.
    Input::CancelTouch(7);  // the system takes the first touch away
    const Seen cancelled = Frame();
    ASSERT_EQ(cancelled.touches.size(), 2u);
    EXPECT_EQ(cancelled.touches[0].phase, TouchPhase::Canceled);
    const Seen one = Frame();
    ASSERT_EQ(one.touches.size(), 1u);
    EXPECT_EQ(one.touches[0].fingerId, 3) << "the second touch is now the first";
}

TEST_F(TouchInputTest, TheFirstTouchDrivesThePrimaryButtonAndThePointer) {
    Input::SetMousePosition({3, 4});
    const Seen idle = Frame();
    EXPECT_FALSE(idle.held);
    // With no touch down, the pointer is where the host put it, with z at 0.
    EXPECT_EQ(idle.pointer, engine::Vector3(3, 4, 0));

    Input::BeginTouch(1, {100, 50});
    const Seen began = Frame();
    EXPECT_TRUE(began.held);
    EXPECT_TRUE(began.down);
    EXPECT_EQ(began.pointer, engine::Vector3(100, 50, 0));
    Input::MoveTouch(1, {120, 50});
    const Seen moved = Frame();
    EXPECT_TRUE(moved.held);
    EXPECT_FALSE(moved.down);
    EXPECT_EQ(moved.pointer, engine::Vector3(120, 50, 0));
    Input::EndTouch(1);
    const Seen up = Frame();
    // The touch is still listed in its Ended frame, but the button already counts as released:
    // held is false while up is true.
    EXPECT_FALSE(up.held) << "the finger has lifted";
    EXPECT_TRUE(up.up);
    const Seen after = Frame();
    EXPECT_FALSE(after.up);
    EXPECT_EQ(after.pointer, engine::Vector3(3, 4, 0)) << "the pointer's own position again";

    // Only the link from touch to button is cut; the touch itself is still listed.
    Input::SetSimulateMouseWithTouches(false);
    Input::BeginTouch(2, {9, 9});
    const Seen plain = Frame();
    EXPECT_FALSE(plain.held);
    EXPECT_EQ(plain.touches.size(), 1u);
    // The setting belongs to the static Input, so it is turned back on here and not left off for
    // later tests.
    Input::SetSimulateMouseWithTouches(true);
}

TEST_F(TouchInputTest, HostButtonsGoDownAndUpInFramesOfTheirOwn) {
    Input::PressMouseButton(0);
    Input::ReleaseMouseButton(0);
    Input::PressMouseButton(0);  // a second click before any frame saw the first
    std::vector<std::vector<bool>> seen;  // held, down, up
    for (int i = 0; i < 4; ++i) {
        const Seen s = Frame();
        seen.push_back({s.held, s.down, s.up});
    }
    // The three calls are spread over frames in order. Frame 1 shows the first press, frame 2 its
    // release, frame 3 the second press, and frame 4 only that the button is still held. Down and
    // up never share a frame, so no click is lost.
    EXPECT_EQ(seen, (std::vector<std::vector<bool>>{
                        {true, true, false}, {false, false, true}, {true, true, false}, {true, false, false}}));
    Input::ReleaseMouseButton(0);
    EXPECT_TRUE(Frame().up);
    EXPECT_FALSE(Input::GetMouseButton(1));
}

TEST_F(TouchInputTest, MisuseIsRefusedAndLogged) {
    engine::LogCapture cap;
    EXPECT_FALSE(Input::MoveTouch(9, {1, 1}));
    EXPECT_FALSE(Input::EndTouch(9));
    EXPECT_TRUE(Input::BeginTouch(9, {1, 1}));
    EXPECT_FALSE(Input::BeginTouch(9, {2, 2}));
    EXPECT_EQ(Input::GetTouch(5).fingerId, -1);
    EXPECT_FALSE(Input::GetMouseButton(7));
    // The five are the move and the end of a finger that is not down, the second begin of finger
    // 9, the touch index 5 and the button 7. The accepted BeginTouch adds none. Reads out of range
    // still return something usable: a touch with fingerId -1, or false.
    EXPECT_EQ(cap.Errors().size(), 5u);
    EXPECT_EQ(cap.Errors()[0], "[Input] finger 9 is not down");
}

TEST(TouchInputRunTest, ANewEngineRunForgetsTheTouchesOfTheLastOne) {
    Input::Reset();
    // An optional lets one test end a run and start another over the same static Input.
    std::optional<engine::Engine> eng;
    eng.emplace();
    Input::BeginTouch(1, {1, 1});
    Input::PressMouseButton(0);
    eng->Step(0.1f);
    EXPECT_EQ(Input::touchCount(), 1);
    eng.reset();
    eng.emplace();
    // Checked before the new engine's first Step, so the clearing does not depend on a frame
    // having run.
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetMouseButton(0));
    // A finger that is down refuses a second begin, so true here shows that the old touch was
    // really dropped.
    EXPECT_TRUE(Input::BeginTouch(1, {2, 2})) << "the finger is free in the new run";
}
