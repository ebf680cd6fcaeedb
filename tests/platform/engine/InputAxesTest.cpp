// Named input axes: fed values hold from the next frame on, until fed again.
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"

using engine::Input;

namespace {

// Adds one reading per frame to seen. With feedInUpdate set, Update also feeds 0.25 and reads
// again, so that frame adds two entries. The flag clears itself, so each setting feeds once.
struct AxisReader : engine::Component {
    std::vector<float> seen;
    bool feedInUpdate = false;
    void Update() override {
        seen.push_back(Input::GetAxis("Horizontal"));
        if (feedInUpdate) {
            Input::SetAxis("Horizontal", 0.25f);
            seen.push_back(Input::GetAxis("Horizontal"));  // unchanged within the frame
            feedInUpdate = false;
        }
    }
};

TEST(InputAxesTest, AFedValueHoldsFromTheNextFrameUntilFedAgain) {
    engine::Engine eng;
    auto* r = engine::SceneObject::Create("R")->AddComponent<AxisReader>();
    eng.Step(0.1f);
    ASSERT_TRUE(Input::SetAxis("Horizontal", -1));
    eng.Step(0.1f);
    eng.Step(0.1f);
    r->feedInUpdate = true;
    eng.Step(0.1f);
    eng.Step(0.1f);
    // Step 1 reads 0; steps 2 and 3 both read -1, because a frame does not use up a fed value.
    // Step 4 reads -1 before and after its own feed, and step 5 is the first to read 0.25.
    EXPECT_EQ(r->seen, (std::vector<float>{0, -1, -1, -1, -1, 0.25f}));
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.25f);
    EXPECT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0) << "never fed";
}

TEST(InputAxesTest, UnknownAxesReadZeroAndAreRefused) {
    engine::Engine eng;
    engine::LogCapture cap;
    EXPECT_FALSE(Input::SetAxis("Jump", 1));
    EXPECT_EQ(Input::GetAxis("Jump"), 0);
    // The write and the read each log the same text, hence two equal entries.
    EXPECT_EQ(cap.Errors(), (std::vector<std::string>{"[Input] no axis named \"Jump\"", "[Input] no axis named \"Jump\""}));
}

TEST(InputAxesTest, ANewEngineRunStartsFromNothing) {
    {
        engine::Engine eng;
        Input::SetAxis("Vertical", 1);
        eng.Step(0.1f);
        EXPECT_EQ(Input::GetAxis("Vertical"), 1);
    }
    engine::Engine again;
    // No frame has run yet, so the old 1 is gone before the new run's first Step.
    EXPECT_EQ(Input::GetAxis("Vertical"), 0);
}

}  // namespace
