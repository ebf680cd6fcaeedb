// The demo map answering the demo's scripted input in a whole client run: the drag of the
// map moves the camera and reaches the scripts, as do the click and the long press on the
// furniture piece where the drag took it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/ClientFixture.h"

using namespace bxe2e;

namespace {

class MapInputDemoE2E : public ClientFixture {};

TEST_F(MapInputDemoE2E, TheDemoMapAnswersTheScriptedDragClickAndLongPress) {
    Serve("v2");
    std::string out;
    ASSERT_EQ(RunClient(out, {"--frames", "220", "--input", (Demo() / "input" / "run.txt").string()}), 0) << out;
    // Each call comes after the gesture that caused it, in the script's order. Dragging up
    // 200 px moves the camera down about 200 / 1920 x 7 x 2 = 1.46 units (the frame the
    // finger went down does not move it; no glide: the drag's last frame does not move),
    // which takes the piece's middle up by about 200 px, where the taps land.
    const std::vector<std::string> order = {"[map] furniture 2002 on cell (0, 5), its middle at 317,934\n",
                                            "[input] drag 900,600 -> 900,800 over 0.25 s\n",
                                            "[demo] map: OnMapPointDrag\n",
                                            "[map] camera at rest at (0.00, -1.4",
                                            "[input] tap 317,1137\n",
                                            "[demo] map: OnFurnitureClick\n",
                                            "[input] long press 317,1137 for 1.3 s\n",
                                            "[demo] map: OnFurnitureLongPress\n"};
    size_t at = 0;
    for (const std::string& line : order) {
        const size_t found = out.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << line << out;
        at = found + line.size();
    }
    const std::string y = Find(out, R"(camera at rest at \(0\.00, -1\.4\d\), size 7\.00; the furniture's middle at 317,(\d+))");
    ASSERT_FALSE(y.empty()) << out;
    EXPECT_NEAR(std::stoi(y), 1137, 20) << "within the piece's outline around the tap";
    // One of each; the other taps (the tutorial's, the shop button's) made no map call.
    for (const char* call : {"OnMapPointDrag", "OnFurnitureClick", "OnFurnitureLongPress"}) {
        const std::string line = std::string("[demo] map: ") + call;
        EXPECT_EQ(out.find(line), out.rfind(line)) << call << "\n" << out;
    }
    EXPECT_FALSE(Has(out, "[demo] map: OnMapClick")) << out;
    EXPECT_FALSE(Has(out, "[demo] map: OnFurnitureArrangeClick")) << out;
}

}  // namespace
