#include "presentation/ui/BXButton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/PlayerPreferences.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Raycasters.h"
#include "presentation/audio/EngineAudioManager.h"
#include "presentation/ui/Empty4Raycast.h"

using BX::UI::BXButton;
using BX::UI::LongPressStatus;

namespace {

constexpr const char* kSoundSwitch = "SoundEffectSwitch";

// An audio manager that records the effects asked for, with their arguments.
class RecordingAudio : public BX::EngineAudioManager {
public:
    static inline std::vector<std::string> played;
    engine::Handle<audio::AudioSource> PlayEffect(std::string_view name, float rate, bool loop, std::string_view folder,
                                                  bool fadeIn) override {
        played.push_back(std::string(folder) + std::string(name) + " " + std::to_string(rate) + (loop ? " loop" : "") +
                         (fadeIn ? " fade" : ""));
        return {};
    }
};

// A 200 x 100 button in the middle of a 1080 x 1920 overlay canvas, pressed through the
// event system on the driven clock (frames of 10 ms).
struct ButtonTest : ::testing::Test {
    engine::Engine eng;
    ui::EventSystem* events = nullptr;
    BXButton* button = nullptr;
    std::vector<std::string> log;  // what the button raised, with the game time
    float origin = 0;              // the time the log counts from

    void SetUp() override {
        RecordingAudio::played.clear();
        engine::PlayerPreferences::DeleteAll();
        BX::AudioManager::RegisterCustomManager<RecordingAudio>(true);
        BX::AudioManager::Instance()->SetEffectName(std::string(kSoundSwitch));
        engine::render::Screen::SetResolution(1080, 1920);
        events = engine::SceneObject::Create("EventSystem")->AddComponent<ui::EventSystem>();
        events->readsEngineInput = false;
        engine::SceneObject* canvas = engine::SceneObject::Create("Canvas");
        canvas->AddComponent<engine::RectTransform>();
        canvas->AddComponent<ui::Canvas>();
        canvas->AddComponent<ui::GraphicRaycaster>();
        engine::SceneObject* o = engine::SceneObject::Create("Buy", canvas);
        o->AddComponent<engine::RectTransform>()->SetSizeDelta({200, 100});
        o->transform().SetPosition({540, 960, 0});
        o->AddComponent<BX::UI::Empty4RaycastOnly>();
        button = o->AddComponent<BXButton>();
        button->buttonEffect = "click";
        button->onClick.AddListener([this] { Note("click"); });
        button->onLongPress().AddListener([this] { Note("long"); });
        button->onPointerDown().AddListener([this] { Note("down"); });
        button->onPointerUp().AddListener([this] { Note("up"); });
        eng.Step(0.01f);
    }
    void Note(const char* what) {
        char at[16];
        std::snprintf(at, sizeof at, "%.2f", engine::Time::time() - origin);
        log.push_back(std::string(what) + " " + at);
    }
    void Press() { events->PointerDown(0, {540, 960}); }
    void Release() { events->PointerUp(0, {540, 960}); }
    void Run(float seconds) {
        const int frames = static_cast<int>(std::lround(seconds / 0.01f));
        for (int i = 0; i < frames; ++i) eng.Step(0.01f);
    }
    // The log matches `expected` when the names agree and each time is at most one frame
    // late (the clock's single-precision sums can put a due call into the next frame).
    void ExpectTimeline(const std::vector<std::string>& expected) {
        ASSERT_EQ(log.size(), expected.size()) << ::testing::PrintToString(log);
        for (size_t i = 0; i < log.size(); ++i) {
            const size_t gap = log[i].find(' ');
            EXPECT_EQ(log[i].substr(0, gap), expected[i].substr(0, gap)) << i;
            const float got = std::stof(log[i].substr(gap + 1)), want = std::stof(expected[i].substr(gap + 1));
            EXPECT_TRUE(got >= want - 1e-4f && got <= want + 0.0101f) << log[i] << " for " << expected[i];
        }
    }
    float ScaleX() const { return button->transform().localScale().x; }
};

TEST_F(ButtonTest, ThePressScalesInThirtiethsOfASecondAndEndsExactlyAtTheTarget) {
    Press();
    std::vector<float> seen{ScaleX()};
    for (int i = 0; i < 15; ++i) {
        eng.Step(0.01f);
        if (ScaleX() != seen.back()) seen.push_back(ScaleX());
    }
    // 1 -> 0.9 over 0.1 s: a third of the way after each shared wait, then the target.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_NEAR(seen[1], 1 - 0.1f / 3, 1e-5f);
    EXPECT_NEAR(seen[2], 1 - 0.2f / 3, 1e-5f);
    EXPECT_EQ(seen[3], 0.9f);
    EXPECT_EQ(button->transform().localScale(), (engine::Vector3{0.9f, 0.9f, 0.9f}));
    Release();
    Run(0.2f);
    EXPECT_EQ(button->transform().localScale(), (engine::Vector3{1, 1, 1}));
    EXPECT_EQ(log, (std::vector<std::string>{"down 0.01", "up 0.16", "click 0.16"}));
}

TEST_F(ButtonTest, LongPressTimelines) {
    struct Case {
        const char* name;
        LongPressStatus status;
        float held;
        std::vector<std::string> raised;  // after the press at 0.01
        size_t sounds;
    };
    const Case cases[] = {
        // The long press fires once, and the release that follows gives no click, no sound.
        {"once held 0.5 s", LongPressStatus::ONCE, 0.5f, {"down 0.01", "long 0.21", "up 0.51"}, 0},
        {"once released early", LongPressStatus::ONCE, 0.1f, {"down 0.01", "up 0.11", "click 0.11"}, 1},
        {"multiply held 0.7 s", LongPressStatus::MULTIPLY, 0.7f,
         {"down 0.01", "long 0.21", "long 0.41", "long 0.61", "up 0.71"}, 0},
        {"disabled", LongPressStatus::DISABLE, 0.5f, {"down 0.01", "up 0.51", "click 0.51"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        RecordingAudio::played.clear();
        origin = engine::Time::time() - 0.01f;  // each case reads as if pressed at 0.01
        button->longPressStatus = c.status;
        Press();
        Run(c.held);
        Release();
        Run(0.5f);  // nothing more after the release
        ExpectTimeline(c.raised);
        EXPECT_EQ(RecordingAudio::played.size(), c.sounds);
    }
}

TEST_F(ButtonTest, LeavingWhilePressedDisarmsAndComingBackRearms) {
    button->longPressStatus = LongPressStatus::ONCE;
    Press();
    Run(0.1f);
    events->PointerMove(0, {10, 10});  // off the button: scaled back, long press cancelled
    EXPECT_TRUE(button->clicking);
    Run(0.3f);
    events->PointerMove(0, {540, 960});  // back at 0.41: armed again
    Run(0.3f);
    ExpectTimeline({"down 0.01", "up 0.11", "down 0.41", "long 0.61"});
}

TEST_F(ButtonTest, TheCooldownDropsASecondClickWithinIt) {
    button->clickCooldown = 1;
    Run(1.0f);
    Press();
    Release();  // at 1.01: accepted (the last click time starts at 0)
    Run(0.5f);
    Press();
    Release();  // 0.5 s later: dropped, with its sound
    EXPECT_EQ(button->lastClickTime, engine::Time::time() - 0.5f);
    Run(0.6f);
    Press();
    Release();
    std::vector<std::string> clicks;
    for (const auto& l : log)
        if (l.rfind("click", 0) == 0) clicks.push_back(l);
    EXPECT_EQ(clicks, (std::vector<std::string>{"click 1.01", "click 2.11"}));
    EXPECT_EQ(RecordingAudio::played.size(), 2u);
}

TEST_F(ButtonTest, TheClickSoundFollowsThePlayersSwitch) {
    struct Case {
        const char* stored;  // nullptr: no value
        bool plays;
    } cases[] = {{nullptr, true}, {"1", true}, {"2", false}, {"0", true}, {"two", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "none");
        RecordingAudio::played.clear();
        engine::PlayerPreferences::DeleteAll();
        if (c.stored) engine::PlayerPreferences::SetString(kSoundSwitch, c.stored);
        Press();
        Release();
        Run(0.2f);
        EXPECT_EQ(RecordingAudio::played, c.plays ? std::vector<std::string>{"Sound/Effect/click 1.000000"}
                                                  : std::vector<std::string>{});
    }
    // No effect name, or a duration of 0, plays nothing.
    RecordingAudio::played.clear();
    button->buttonEffectDuration = 0;
    Press();
    Release();
    EXPECT_TRUE(RecordingAudio::played.empty());
}

TEST_F(ButtonTest, ANormalScaleWithAZeroSkipsTheAnimationAndTheEvents) {
    button->SetBtnScale({1, 0, 1});
    Press();
    Run(0.2f);
    Release();
    EXPECT_EQ(button->transform().localScale(), (engine::Vector3{1, 0, 1}));
    EXPECT_EQ(log, (std::vector<std::string>{"click 0.21"}));
}

TEST_F(ButtonTest, ANonInteractableButtonNeitherScalesNorArmsALongPress) {
    button->longPressStatus = LongPressStatus::MULTIPLY;
    button->interactable = false;
    Press();
    Run(0.5f);
    Release();
    EXPECT_EQ(button->transform().localScale(), (engine::Vector3{1, 1, 1}));
    EXPECT_EQ(log, (std::vector<std::string>{"up 0.51"}));  // the release still scales back
}

TEST_F(ButtonTest, DisablingPutsTheNormalScaleBack) {
    button->SetBtnScale({2, 2, 2});
    Press();
    Run(0.05f);
    button->SetEnabled(false);
    EXPECT_EQ(button->transform().localScale(), (engine::Vector3{2, 2, 2}));
}

TEST_F(ButtonTest, TheTouchAreaGrowsByItsDeltaThroughOneChild) {
    button->raycastAreaDelta = {10, 20, 30, 40};
    button->RefreshRaycastArea();
    engine::RectTransform* area = button->raycastAreaRectTransform.Get();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->sceneObject()->name(), "Buy@RaycastArea");
    EXPECT_EQ(area->transform().parent(), &button->transform());
    EXPECT_EQ(area->anchoredPosition(), (engine::Vector2{-10, -10}));
    EXPECT_EQ(area->sizeDelta(), (engine::Vector2{40, 60}));
    EXPECT_EQ(area->anchorMin(), (engine::Vector2{0, 0}));
    EXPECT_EQ(area->anchorMax(), (engine::Vector2{1, 1}));
    EXPECT_NE(area->sceneObject()->GetComponent<BX::UI::Empty4RaycastOnly>(), nullptr);
    // A press just outside the button but inside the area reaches the button.
    ui::Canvas::ForceUpdateCanvases();
    events->PointerDown(0, {540 - 100 - 15, 960});
    EXPECT_TRUE(button->clicking);
    events->PointerUp(0, {540 - 100 - 15, 960});
    // Made once: a refresh after a new delta and a copy found by name reuse it.
    button->raycastAreaDelta = {5, 5, 5, 5};
    button->RefreshRaycastArea();
    EXPECT_EQ(button->raycastAreaRectTransform.Get(), area);
    EXPECT_EQ(button->transform().childCount(), 1u);
    button->raycastAreaRectTransform = nullptr;
    button->SetEnabled(false);
    button->SetEnabled(true);
    EXPECT_EQ(button->raycastAreaRectTransform.Get(), area);
    EXPECT_EQ(button->transform().childCount(), 1u);
}

}  // namespace
