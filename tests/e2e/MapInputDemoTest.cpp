// The demo map answering the demo's scripted input in a whole client run: the click and
// the long press on the furniture piece and the drag of the map reach the scripts, and
// the drag moves the camera.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/ClientFixture.h"

using namespace bxe2e;

namespace {

class MapInputDemoE2E : public ClientFixture {};

TEST_F(MapInputDemoE2E, TheDemoMapAnswersTheScriptedClickLongPressAndDrag) {
    Serve("v2");
    std::string out;
    ASSERT_EQ(RunClient(out, {"--frames", "260", "--input", (Demo() / "input" / "run.txt").string()}), 0) << out;
    // Each call comes after the gesture that caused it, in the script's order; the tap is
    // where the piece's middle is printed.
    const std::vector<std::string> order = {"[map] furniture 2002 on cell (0, 5), its middle at 317,934\n",
                                            "[input] tap 317,934\n",
                                            "[demo] map: OnFurnitureClick\n",
                                            "[input] long press 317,934 for 1.3 s\n",
                                            "[demo] map: OnFurnitureLongPress\n",
                                            "[input] drag 900,600 -> 600,600 over 0.25 s\n",
                                            "[demo] map: OnMapPointDrag\n"};
    size_t at = 0;
    for (const std::string& line : order) {
        const size_t found = out.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << line << out;
        at = found + line.size();
    }
    // One of each: the tap on the shop button and the long press made no map click.
    for (const char* call : {"OnMapPointDrag", "OnFurnitureClick", "OnFurnitureLongPress"}) {
        const std::string line = std::string("[demo] map: ") + call;
        EXPECT_EQ(out.find(line), out.rfind(line)) << call << "\n" << out;
    }
    EXPECT_FALSE(Has(out, "[demo] map: OnMapClick")) << out;
    EXPECT_FALSE(Has(out, "[demo] map: OnFurnitureArrangeClick")) << out;
    // A drag to the left moves the camera right: 300 px of a 1920 px screen at size 7 is
    // 2.19 units; the glide after it adds at most 0.4, and the bounds clamp nothing here.
    const std::string x =
        Find(out.substr(at), R"(\[map\] camera at rest at \((-?[0-9.]+), 0\.00\), size 7\.00)");
    ASSERT_FALSE(x.empty()) << out;
    EXPECT_GT(std::stof(x), 2.1f) << out;
    EXPECT_LT(std::stof(x), 2.7f) << out;
}

}  // namespace
