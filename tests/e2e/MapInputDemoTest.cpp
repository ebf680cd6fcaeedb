// The demo map answering the demo's scripted touches in a whole client run, and the
// script reader's handling of bad lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/demo/MapInputDemo.h"
#include "platform/engine/Log.h"
#include "tests/e2e/ClientFixture.h"

using namespace bxe2e;

namespace {

class MapInputDemoE2E : public ClientFixture {};

// The drag reaches the scripts and moves the camera (a drag to the left moves it right),
// the click and the long press reach the furniture's calls, the bare-map tap reports a
// world point; each call comes after the action that caused it, in the script's order.
TEST_F(MapInputDemoE2E, TheDemoMapAnswersTheDemoScript) {
    Serve("v2");
    std::string out;
    ASSERT_EQ(RunClient(out, {"--frames", "260", "--map-input", (Demo() / "input/map.txt").string()}), 0) << out;
    const std::vector<std::string> order = {"[map-input] demo map ready: 4 scripted action(s)",
                                            "[map-input] drag (700, 900) to (400, 900) for 6 frames",
                                            "[demo] map: OnMapPointDrag",
                                            "[map-input] tap on the furniture at (",
                                            "[demo] map: OnFurnitureClick",
                                            "[map-input] tap (300, 1400)",
                                            "[demo] map: OnMapClick(",
                                            "[map-input] press on the furniture at (",
                                            "[demo] map: OnFurnitureLongPress"};
    size_t at = 0;
    for (const std::string& line : order) {
        const size_t found = out.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << line << "\n" << out;
        at = found + line.size();
    }
    // One drag, one click, one long press: nothing else reached the bridge.
    for (const char* call : {"OnMapPointDrag", "OnFurnitureClick", "OnFurnitureLongPress", "OnFurnitureArrangeClick"}) {
        const std::string line = std::string("[demo] map: ") + call;
        EXPECT_EQ(out.find(line), out.rfind(line)) << call << "\n" << out;
    }
    // The camera's first rest after the drag.
    const std::string camera = Find(out.substr(out.find("[demo] map: OnMapPointDrag")),
                                    R"(\[map-camera\] at \((-?[0-9.]+), 0\.00\), size 7\.00)");
    ASSERT_FALSE(camera.empty()) << out;
    EXPECT_GT(std::stof(camera), 1.5f) << "the drag and its glide moved the camera right";
}

TEST(MapInputScript, BadLinesAreLoggedAndSkipped) {
    engine::LogCapture cap;
    const auto actions = ParseMapInputScript(
        "# comment\r\n"
        "2 drag 10 20 30 40 5   # a drag\r\n"
        "\n"
        "3 tap furniture\n"
        "4 press 1 2 0\n"           // no frames held
        "5 tap 1\n"                 // half a point
        "6 hop 1 2\n"               // no such action
        "7 tap 1 2 extra\n"         // left over
        "1 tap 1 2\n"               // before the line above
        "8 press furniture 40");  // no line end
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0].kind, MapInputAction::Kind::Drag);
    EXPECT_EQ(actions[0].to.pixels, (engine::Vector2{30, 40}));
    EXPECT_EQ(actions[0].frames, 5);
    EXPECT_TRUE(actions[1].from.furniture);
    EXPECT_EQ(actions[2].frame, 8);
    EXPECT_EQ(actions[2].frames, 40);
    EXPECT_EQ(cap.Errors(), (std::vector<std::string>{
                                "map input line 5: cannot read \"4 press 1 2 0\"; skipped",
                                "map input line 6: cannot read \"5 tap 1\"; skipped",
                                "map input line 7: cannot read \"6 hop 1 2\"; skipped",
                                "map input line 8: cannot read \"7 tap 1 2 extra\"; skipped",
                                "map input line 9: frame 1 comes before the line above; skipped",
                            }));
}

}  // namespace
