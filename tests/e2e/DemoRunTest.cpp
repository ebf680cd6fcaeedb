// The pieces of `make run` in the client executable: the demo's scripted tap reaching
// the shop button through the event system (and its click sound), the shop's music, and
// the shop girl's walk along a found path, each in the terminal and the summary.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/e2e/ClientFixture.h"

using namespace bxe2e;

namespace {

class DemoRun : public ClientFixture {};

TEST_F(DemoRun, TheMapStatePlaysMusicWalksTheGirlAndTheScriptedTapClicksTheShopButton) {
    Serve("v2");
    std::string out;
    const std::string script = (Demo() / "input" / "run.txt").string();
    ASSERT_EQ(RunClient(out, {"--frames", "220", "--input", script}), 0) << out;
    EXPECT_TRUE(Has(out, "[sound] shop_theme (loops)\n")) << out;
    // From the door to the cell between the shelf and the table, turning on the way.
    EXPECT_TRUE(Has(out, "[walk] (-1, 2) -> (0, 2) ")) << out;
    EXPECT_TRUE(Has(out, "[walk] stops at (3, 4) facing ")) << out;
    EXPECT_TRUE(Has(out, "\"Run N\"")) << out;
    // The tap is announced, then the button it lands on plays the click.
    const size_t tap = out.find("[input] tap 540,960\n"), click = out.find("[sound] click\n");
    ASSERT_NE(tap, std::string::npos) << out;
    ASSERT_NE(click, std::string::npos) << out;
    EXPECT_LT(tap, click);
    EXPECT_TRUE(Has(out, "; 5 cell(s) walked; ")) << out;
    // The music and the click at least (other pieces of the run may add theirs).
    EXPECT_GE(std::atoi(Find(out, R"(; (\d+) sound\(s\) started; )").c_str()), 2) << out;
}

TEST_F(DemoRun, ATapBesideTheButtonPlaysNoClickAndAnUnreadableScriptStopsTheClient) {
    Serve("v2");
    const fs::path script = root / "beside.txt";
    WriteText(script, "0f tap 100,100\n2f hop 1,1\n");
    std::string out;
    ASSERT_EQ(RunClient(out, {"--frames", "200", "--input", script.string()}), 0) << out;
    EXPECT_TRUE(Has(out, "[input] tap 100,100\n")) << out;
    EXPECT_TRUE(Has(out, "beside.txt:2: the gesture is tap, drag or longpress; line skipped")) << out;
    EXPECT_FALSE(Has(out, "[sound] click")) << out;
    EXPECT_GE(std::atoi(Find(out, R"(; (\d+) sound\(s\) started; )").c_str()), 1) << out;

    EXPECT_EQ(RunClient(out, {"--frames", "10", "--input", (root / "missing.txt").string()}), 1) << out;
    EXPECT_TRUE(Has(out, "cannot use the input script")) << out;
}

}  // namespace
