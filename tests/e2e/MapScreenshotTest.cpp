// The picture of `make run`: the client writes the map state as the cameras and the
// overlay canvas drew it beside its data folder and prints the path; the PNG decodes to
// the screen's size with the map's background, a tile of the shop and the top bar.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/AssetBundle.h"
#include "tests/e2e/ClientFixture.h"

using namespace bxe2e;

namespace {

class MapScreenshot : public ClientFixture {};

bool Near(engine::Color c, float r, float g, float b) {
    return std::fabs(c.r - r) < 0.02f && std::fabs(c.g - g) < 0.02f && std::fabs(c.b - b) < 0.02f;
}

TEST_F(MapScreenshot, TheMapStateIsWrittenBesideTheDataFolderAndItsPathPrinted) {
    Serve("v2");
    std::string out;
    // With the demo's taps, as in make run: the tutorial's welcome popup is closed by then.
    const std::string script = (Demo() / "input" / "run.txt").string();
    ASSERT_EQ(RunClient(out, {"--frames", "220", "--input", script}), 0) << out;
    const fs::path file = data.parent_path() / "map-state.png";
    EXPECT_TRUE(Has(out, "[screenshot] " + file.string() + " (1080 x 1920)\n")) << out;
    EXPECT_TRUE(Has(out, "; screenshot " + file.string())) << out;
    const std::string png = ReadText(file);
    engine::Texture2D picture("map-state", 2, 2, engine::TextureFormat::RGBA32, false);
    ASSERT_TRUE(picture.LoadImage({reinterpret_cast<const uint8_t*>(png.data()), png.size()}));
    ASSERT_EQ(picture.width(), 1080);
    ASSERT_EQ(picture.height(), 1920);
    // Bottom-left origin: the top bar's coin badge near the top left, the bar beside it,
    // the map camera's background below.
    const engine::Color badge = picture.GetPixel(100, 1920 - 70), bar = picture.GetPixel(600, 1920 - 70);
    EXPECT_TRUE(Near(badge, 0.95f, 0.77f, 0.2f)) << badge.r << " " << badge.g << " " << badge.b;
    EXPECT_GT(bar.b, bar.r) << "the dark blue bar";
    EXPECT_LT(bar.r + bar.g + bar.b, 0.8f);
    const engine::Color background = picture.GetPixel(540, 200), floor = picture.GetPixel(500, 865);
    EXPECT_FALSE(Near(floor, background.r, background.g, background.b)) << "the shop's floor below the middle";
    EXPECT_GT(floor.r, floor.b) << "a warm floor tile, not the popup or the background";
}

}  // namespace
