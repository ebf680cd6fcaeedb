// The shop girl's skeleton in `make run`: the client prints the animation, skin and
// mirror her skeleton shows as the walk turns her, and counts them in the summary.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/e2e/ClientFixture.h"

using namespace bxe2e;

namespace {

class SkeletonDemoRun : public ClientFixture {};

TEST_F(SkeletonDemoRun, TheGirlsSkeletonStandsThenWalksBackTurnedAndStandsAgain) {
    Serve("v2");
    std::string out;
    ASSERT_EQ(RunClient(out, {"--frames", "220"}), 0) << out;
    // She stands facing the viewer, walks up to the upper right (her back, mirrored) and
    // up (her back), and stands where she stops.
    const size_t idle = out.find("[skeleton] idle_f on ALL/girl_f_body\n");
    const size_t upRight = out.find("[skeleton] walk_b on ALL/girl_b_body, mirrored\n");
    const size_t up = out.find("[skeleton] walk_b on ALL/girl_b_body\n");
    const size_t stands = out.find("[skeleton] idle_b on ALL/girl_b_body");
    ASSERT_NE(idle, std::string::npos) << out;
    ASSERT_NE(upRight, std::string::npos) << out;
    ASSERT_NE(up, std::string::npos) << out;
    ASSERT_NE(stands, std::string::npos) << out;
    EXPECT_LT(idle, upRight);
    EXPECT_LT(upRight, up);
    EXPECT_LT(up, stands);
    EXPECT_GE(std::atoi(Find(out, R"(; (\d+) skeleton animation\(s\) shown)").c_str()), 4) << out;
}

}  // namespace
