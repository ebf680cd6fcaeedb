// The client's scripted input: the script's lines, and gestures replayed as touches that
// the UI event system takes as a finger on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/InputReplay.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/UI.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventHandlers.h"
#include "tests/platform/ui/UITestSupport.h"

namespace {

using Kind = InputGesture::Kind;

TEST(InputScriptTest, LinesReadAsGesturesInTheOrderWritten) {
    engine::LogCapture log;
    const auto g = ParseInputScript(
        "# the demo\n"
        "10f tap 540,960\n"
        "\n"
        "1.5s   drag 200,900 800,900.5 0.5s   # a swipe\n"
        "3s longpress 540,960 1.2s\r\n",
        "run.txt");
    EXPECT_TRUE(log.Errors().empty());
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[0].kind, Kind::Tap);
    EXPECT_TRUE(g[0].atFrame);
    EXPECT_EQ(g[0].when, 10);
    EXPECT_EQ(g[0].line, 2);
    EXPECT_EQ(g[0].Describe(), "tap 540,960");
    EXPECT_EQ(g[1].kind, Kind::Drag);
    EXPECT_FALSE(g[1].atFrame);
    EXPECT_EQ(g[1].when, 1.5);
    EXPECT_EQ(g[1].Describe(), "drag 200,900 -> 800,900.5 over 0.5 s");
    EXPECT_EQ(g[2].kind, Kind::LongPress);
    EXPECT_EQ(g[2].line, 5);
    EXPECT_EQ(g[2].Describe(), "long press 540,960 for 1.2 s");
}

TEST(InputScriptTest, ALineThatDoesNotReadIsReportedWithItsNumberAndSkipped) {
    const char* bad[] = {
        "tap 540,960",                       // no time
        "10 tap 540,960",                    // time without a unit
        "1.5f tap 540,960",                  // part of a frame
        "-1s tap 540,960",                   // before the map state
        "1s tap 540",                        // no y
        "1s tap 540,nan",                    // not a number
        "1s tap 540,960 12",                 // text after the gesture
        "1s drag 1,1 2,2",                   // no duration
        "1s drag 1,1 2,2 -1s",               // negative duration
        "1s longpress 1,1",                  // no duration
        "1s swipe 1,1",                      // unknown gesture
        "1s tap 1e999,5",                    // out of range
    };
    for (const char* line : bad) {
        engine::LogCapture log;
        const std::string text = std::string("0f tap 1,1\n") + line + "\n";
        EXPECT_EQ(ParseInputScript(text, "run.txt").size(), 1u) << line;
        ASSERT_EQ(log.Errors().size(), 1u) << line;
        EXPECT_EQ(log.Errors()[0].rfind("[input] run.txt:2: ", 0), 0u) << log.Errors()[0];
    }
}

// A button in the middle of the screen, under the event system's canvas, and a replay
// fed between frames as the client does.
struct ReplayScene : ui_test::UIScene {
    int clicks = 0;
    std::vector<std::string> announced;
    ui::Button* button = nullptr;

    void SetUp() override {
        UIScene::SetUp();
        button = Box("Button", {540, 960}, {300, 120})->AddComponent<ui::Button>();
        button->onClick.AddListener([this] { ++clicks; });
    }
    // Frames of 1/30 s, the replay fed before each (frames and seconds from the start).
    void Run(InputReplay& replay, int frames, const std::function<void()>& after = {}) {
        for (int i = 0; i < frames; ++i) {
            replay.Feed(i, i / 30.0, [this](const std::string& s) { announced.push_back(s); });
            eng.Step(1.0f / 30);
            if (after) after();
        }
    }
};

TEST_F(ReplayScene, ATapOnTheButtonClicksItThroughTheEventSystem) {
    InputReplay replay(ParseInputScript("2f tap 540,960\n10f tap 100,100\n", "t"));
    Run(replay, 20);
    EXPECT_EQ(clicks, 1);  // the second tap lands beside the button
    EXPECT_EQ(announced, (std::vector<std::string>{"tap 540,960", "tap 100,100"}));
    EXPECT_TRUE(replay.done());
    EXPECT_EQ(engine::Input::touchCount(), 0);
}

TEST_F(ReplayScene, ADragMovesTheFingerAlongItsLineAndDoesNotClick) {
    struct DragLog : engine::Component, ui::IBeginDragHandler, ui::IDragHandler {
        int begun = 0, drags = 0;
        void OnBeginDrag(ui::PointerEventData&) override { ++begun; }
        void OnDrag(ui::PointerEventData&) override { ++drags; }
    };
    auto* drag = button->sceneObject()->AddComponent<DragLog>();
    InputReplay replay(ParseInputScript("0.1s drag 540,960 840,960 0.3s\n", "t"));
    std::vector<float> xs;
    Run(replay, 20, [&] {
        if (engine::Input::touchCount() == 1) xs.push_back(engine::Input::GetTouch(0).position.x);
    });
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(drag->begun, 1);
    EXPECT_GE(drag->drags, 8);  // a move every frame of the 0.3 s
    ASSERT_GE(xs.size(), 10u);
    EXPECT_EQ(xs.front(), 540);
    EXPECT_EQ(xs.back(), 840);  // it ends where the line does
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
}

TEST_F(ReplayScene, ADragOfAWholeNumberOfFramesEndsOnItsLastFrameWithNoSubPixelMoveAfter) {
    // Starts and lengths whose frame times do not add up exactly in binary.
    for (const char* line : {"0.1s drag 540,960 840,960 0.2s", "7f drag 540,960 840,960 0.3s",
                             "0.7s drag 540,960 840,960 0.1s", "3f drag 540,960 840,960 0.25s"}) {
        InputReplay replay(ParseInputScript(std::string(line) + "\n", "t"));
        std::vector<float> xs;
        // Fed as the client feeds it: the engine's running clock since the start.
        const double start = engine::Time::unscaledTime();
        for (int i = 0; i < 45; ++i) {
            replay.Feed(i, engine::Time::unscaledTime() - start, {});
            eng.Step(1.0f / 30);
            if (engine::Input::touchCount() == 1) xs.push_back(engine::Input::GetTouch(0).position.x);
        }
        ASSERT_GE(xs.size(), 3u) << line;
        EXPECT_EQ(xs.back(), 840) << line;
        for (size_t i = 1; i < xs.size(); ++i) {
            const float step = xs[i] - xs[i - 1];
            EXPECT_TRUE(step == 0 || step >= 1) << line << ": a move of " << step << " px at sample " << i;
        }
    }
}

TEST_F(ReplayScene, ALongPressHoldsItsFingerForItsDurationAndOverlappingGesturesUseTwoFingers) {
    InputReplay replay(ParseInputScript("0f longpress 540,960 0.5s\n3f tap 100,100\n", "t"));
    int held = 0, twoFingers = 0;
    Run(replay, 30, [&] {
        held += engine::Input::touchCount() > 0 && engine::Input::GetTouch(0).fingerId == 0 &&
                engine::Input::GetTouch(0).phase != engine::TouchPhase::Ended;
        twoFingers += engine::Input::touchCount() == 2 && engine::Input::GetTouch(1).fingerId == 1;
    });
    EXPECT_EQ(held, 15);  // 0.5 s of frames from its first; released in the frame after
    EXPECT_GE(twoFingers, 1);
    EXPECT_EQ(clicks, 1);  // released on the button with no drag
}

}  // namespace
