/*
 * Checks an invisible touch target that takes ray casts, plays a sound on a click and runs lists
 * of listeners. The fixture registers a recording audio manager, then builds an event system and a
 * canvas whose single target covers the whole screen. Most taps go through the event system, so
 * ray casting and click detection take part; one test calls the click handler directly to choose
 * the button and the enabled state. Results are read from the click counter and the list of played
 * sounds.
 */
#include "presentation/ui/Empty4Raycast.h"

#include <gtest/gtest.h>

#include "platform/render/Screen.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Raycasters.h"
#include "platform/ui/ScreenProjection.h"
#include "presentation/audio/EngineAudioManager.h"

using BX::UI::Empty4RaycastWithClick;

namespace {

// An audio manager that only records the effects asked for.
class RecordingAudio : public BX::EngineAudioManager {
public:
    // Static, because the manager is registered by type and the tests hold no pointer to it. It
    // outlives each test, so SetUp must clear it.
    static inline std::vector<std::string> played;
    engine::Handle<audio::AudioSource> PlayEffect(std::string_view name, float rate, bool loop, std::string_view folder,
                                                  bool fadeIn) override {
        // A call with other than rate 1, no loop and no fade gets a suffix, so comparing the
        // strings checks those arguments too.
        played.push_back(std::string(folder) + std::string(name) + (rate == 1 && !loop && !fadeIn ? "" : " (other)"));
        return {};
    }
};

struct Empty4RaycastTest : ::testing::Test {
    engine::Engine eng;
    ui::EventSystem* events = nullptr;
    engine::SceneObject* target = nullptr;
    Empty4RaycastWithClick* touch = nullptr;
    int clicks = 0;

    void SetUp() override {
        RecordingAudio::played.clear();
        BX::AudioManager::RegisterCustomManager<RecordingAudio>(true);
        // The screen is as large as the target, which is centred at half of it, so every screen
        // point hits the target.
        engine::render::Screen::SetResolution(1080, 1920);
        events = engine::SceneObject::Create("EventSystem")->AddComponent<ui::EventSystem>();
        engine::SceneObject* canvas = engine::SceneObject::Create("Canvas");
        canvas->AddComponent<engine::RectTransform>();
        canvas->AddComponent<ui::Canvas>();
        canvas->AddComponent<ui::GraphicRaycaster>();
        target = engine::SceneObject::Create("Mask", canvas);
        target->AddComponent<engine::RectTransform>()->SetSizeDelta({1080, 1920});
        target->transform().SetPosition({540, 960, 0});
        touch = target->AddComponent<Empty4RaycastWithClick>();
        touch->buttonEffect = "click";
        touch->onClick().AddListener([this] { ++clicks; });
    }
    // Steps the game by 0.05 s up to the given time, then presses and releases at one point. The
    // 1e-4 tolerance keeps float error in the summed steps from adding a further step. Times must
    // rise within a test, as an earlier one taps at once.
    void TapAt(float gameTime) {
        while (engine::Time::time() < gameTime - 1e-4f) eng.Step(0.05f);
        events->PointerDown(0, {540, 960});
        events->PointerUp(0, {540, 960});
    }
};

TEST_F(Empty4RaycastTest, DrawsNothingButTakesRayCasts) {
    EXPECT_EQ(touch->mesh().currentVertCount(), 0);
    std::vector<ui::RaycastResult> hits;
    events->RaycastAll(engine::Vector2{10, 10}, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].sceneObject.Get(), target);
}

TEST_F(Empty4RaycastTest, TheCooldownDropsAClickButNotItsSound) {
    touch->clickCooldown = 1;
    TapAt(1.5f);
    TapAt(2.0f);  // 0.5 s later: refused
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(RecordingAudio::played, (std::vector<std::string>{"Sound/Effect/click", "Sound/Effect/click"}));
    // This is 1.1 s after the accepted click at 1.5 but only 0.6 s after the refused one, so a
    // refused click does not restart the cooldown.
    TapAt(2.6f);
    EXPECT_EQ(clicks, 2);
}

TEST_F(Empty4RaycastTest, TheLastClickTimeStartsAtZero) {
    touch->clickCooldown = 2;
    // With no click before it, 1.0 s is still measured from time 0 and falls inside the cooldown
    // of 2; 2.1 s does not.
    TapAt(1.0f);
    EXPECT_EQ(clicks, 0);
    TapAt(2.1f);
    EXPECT_EQ(clicks, 1);
}

TEST_F(Empty4RaycastTest, OtherButtonsAndDisabledTargetsSoundButDoNotClick) {
    ui::PointerEventData right(events);
    right.button = ui::InputButton::Right;
    touch->OnPointerClick(right);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(RecordingAudio::played.size(), 1u);
    touch->SetEnabled(false);
    ui::PointerEventData left(events);
    touch->OnPointerClick(left);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(RecordingAudio::played.size(), 2u);
}

TEST_F(Empty4RaycastTest, TheOtherListsRunWithoutSound) {
    std::vector<std::string> ran;
    touch->onPointerDown().AddListener([&] { ran.push_back("down"); });
    touch->onPointerUp().AddListener([&] { ran.push_back("up"); });
    touch->onPointEnter().AddListener([&] { ran.push_back("enter"); });
    touch->onPointExit().AddListener([&] { ran.push_back("exit"); });
    events->PointerDown(0, {540, 960});
    events->PointerUp(0, {540, 960});
    // The press brings the enter with it, and the release also ends the hover, so one tap runs all
    // four lists.
    EXPECT_EQ(ran, (std::vector<std::string>{"enter", "down", "up", "exit"}));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(RecordingAudio::played.size(), 1u);  // the click's only
    // Replacing a list drops its listeners.
    touch->SetOnPointerDown({});
    events->PointerDown(0, {540, 960});
    // Four entries came from the first tap. The new press adds the enter, while the emptied down
    // list adds nothing.
    EXPECT_EQ(ran.size(), 5u);  // only the enter
}

}  // namespace
