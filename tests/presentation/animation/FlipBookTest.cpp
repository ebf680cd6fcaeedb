// Flip-books on UI images, sprite renderers and material windows, and the spinner.
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/EulerAngles.h"
#include "platform/engine/Log.h"
#include "platform/engine/Orientation.h"
#include "platform/engine/RectTransform.h"
#include "presentation/ShaderUtil.h"
#include "presentation/animation/RotateAnimation.h"
#include "presentation/animation/Sheet4Anim.h"

using namespace BX::Animation;

namespace {

// The books are given no interval of their own, and one step of this length turns them by one
// sprite.
constexpr float kFrame = 1.0f / 30.0f;

class FlipBook : public ::testing::Test {
protected:
    // Declared first, so the engine exists before the texture and sprites are made and is
    // destroyed after the fixture's handles to them.
    engine::Engine eng;
    std::shared_ptr<engine::Texture2D> sheet = std::make_shared<engine::Texture2D>("sheet", 512, 256);
    // Only b is 32 x 32, which the size test reads, and c sits away from the sheet's origin, which
    // gives the material window an offset.
    std::vector<std::shared_ptr<engine::Sprite>> sprites{
        std::make_shared<engine::Sprite>("a", sheet, engine::Rect{0, 0, 64, 32}),
        std::make_shared<engine::Sprite>("b", sheet, engine::Rect{64, 0, 32, 32}),
        std::make_shared<engine::Sprite>("c", sheet, engine::Rect{128, 64, 64, 32})};

    // A book of the three sprites on an image; added inactive so its data is in place when
    // it wakes, as authored data is.
    Sheet4Image* ImageBook(Sheet4AnimType type) {
        auto* o = engine::SceneObject::Create("Book");
        o->SetActive(false);
        image = o->AddComponent<engine::Image>();
        auto* book = o->AddComponent<Sheet4Image>();
        book->animType = type;
        book->animData.sprites = sprites;
        o->SetActive(true);
        return book;
    }
    // Compares pointers; -1 means the image holds none of the three. ImageBook must run first,
    // because image is null until then.
    int Shown() const {
        for (size_t i = 0; i < sprites.size(); ++i)
            if (image->sprite == sprites[i]) return static_cast<int>(i);
        return -1;
    }
    engine::Image* image = nullptr;
};

}  // namespace

// Enabling shows sprite 0, then each step turns one on, going back to 0 after the last. The index
// is that of the sprite on show, not of the next one.
TEST_F(FlipBook, LoopShowsEachSpriteForOneInterval) {
    Sheet4Image* book = ImageBook(Sheet4AnimType::Loop);
    EXPECT_EQ(Shown(), 0);  // at once on enable
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) {
        eng.Step(kFrame);
        seen.push_back(Shown());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1, 2}));
    EXPECT_EQ(book->index, 2);
}

// Each step brings two intervals and the turn spends one, so the rest after step i is i intervals:
// 4/30 s, about 0.133, after the fourth. A long frame skips no sprite; the backlog grows instead.
TEST_F(FlipBook, OneSpritePerFrameAndTheRestCarriesOver) {
    Sheet4Image* book = ImageBook(Sheet4AnimType::Loop);
    for (int i = 1; i <= 4; ++i) {
        eng.Step(2 * kFrame);  // 15 frames per second: still one sprite per frame
        EXPECT_EQ(Shown(), i % 3);
        EXPECT_NEAR(book->time, i * kFrame, 1e-5f);  // one more interval carried each frame
    }
}

TEST_F(FlipBook, OnceHidesItsObjectOneIntervalAfterTheLastSpriteAndReplays) {
    Sheet4Image* book = ImageBook(Sheet4AnimType::Once);
    engine::SceneObject* o = book->sceneObject();
    eng.Step(kFrame);
    eng.Step(kFrame);
    EXPECT_EQ(Shown(), 2);
    EXPECT_TRUE(o->activeSelf());
    // The last sprite keeps its full interval: the first two steps show sprites 1 and 2, and the
    // third finds none left and deactivates the object.
    eng.Step(kFrame);
    EXPECT_FALSE(o->activeSelf());
    EXPECT_EQ(Shown(), 2);  // no sprite applied at the end
    o->SetActive(true);
    EXPECT_EQ(Shown(), 0);
    EXPECT_EQ(book->index, 0);
    eng.Step(kFrame);
    EXPECT_EQ(Shown(), 1);
}

TEST_F(FlipBook, ResetStatusRestartsWithoutShowingAndNativeSizeFollowsTheSprite) {
    Sheet4Image* book = ImageBook(Sheet4AnimType::Loop);
    auto* rect = book->sceneObject()->AddComponent<engine::RectTransform>();
    book->needSetActive = true;
    eng.Step(kFrame);
    EXPECT_EQ(rect->sizeDelta(), (engine::Vector2{32, 32}));
    // The reset puts the index at 0 while the image still holds b. The next turn goes from 0 to 1,
    // which is b again, so a stays unseen until the loop comes round.
    book->ResetStatus();
    EXPECT_EQ(book->index, 0);
    EXPECT_EQ(Shown(), 1);  // nothing shown by the reset
    eng.Step(kFrame);
    EXPECT_EQ(Shown(), 1);
}

TEST_F(FlipBook, AnEmptyBookRemovesItselfAtItsFirstStep) {
    auto* o = engine::SceneObject::Create("Empty");
    o->AddComponent<engine::Image>();
    o->AddComponent<Sheet4Image>();
    eng.Step(kFrame);
    EXPECT_EQ(o->GetComponent<Sheet4Image>(), nullptr);
    EXPECT_NE(o->GetComponent<engine::Image>(), nullptr);
}

TEST_F(FlipBook, SpriteRendererBookAppliesTheFlipsWithEverySprite) {
    auto* o = engine::SceneObject::Create("Sprite");
    o->SetActive(false);
    auto* r = o->AddComponent<engine::SpriteRenderer>();
    auto* book = o->AddComponent<Sheet4SpriteRenderer>();
    book->animData = {sprites, true, false};
    o->SetActive(true);
    EXPECT_EQ(r->sprite, sprites[0]);
    EXPECT_TRUE(r->flipX);
    // Both flips are set by hand to the opposite of the book's data, so the checks pass only if
    // the next sprite writes flipX and flipY again.
    r->flipX = false;
    r->flipY = true;
    eng.Step(kFrame);
    EXPECT_EQ(r->sprite, sprites[1]);
    EXPECT_TRUE(r->flipX);
    EXPECT_FALSE(r->flipY);
}

// The window is a vector of scale x, scale y, offset x, offset y as shares of the sheet: 64/512
// and 32/256 give 0.125, 128/512 and 64/256 give 0.25. The second sprite has the same size at the
// origin, so only the offset changes.
TEST_F(FlipBook, RendererBookMovesTheMaterialWindow) {
    auto* o = engine::SceneObject::Create("Quad");
    o->SetActive(false);
    auto shared = std::make_shared<engine::Material>(engine::Shader::Find("Unlit/Transparent"));
    o->AddComponent<engine::Renderer>()->SetSharedMaterial(shared);
    auto* book = o->AddComponent<Sheet4Renderer>();
    book->animData.sprites = {sprites[2], sprites[0]};
    o->SetActive(true);
    ASSERT_NE(book->material, nullptr);
    EXPECT_NE(book->material, shared);  // the renderer's own material
    // A 512 x 256 sheet, sprite at (128, 64) of 64 x 32.
    EXPECT_EQ(book->material->GetVector(BX::Util::ShaderUtil::ID_MainTex_ST()),
              (engine::Vector4{0.125f, 0.125f, 0.25f, 0.25f}));
    eng.Step(kFrame);
    EXPECT_EQ(book->material->GetVector(BX::Util::ShaderUtil::ID_MainTex_ST()), (engine::Vector4{0.125f, 0.125f, 0, 0}));
}

TEST_F(FlipBook, RendererBookWithoutAMaterialLogsAndRemovesItself) {
    engine::LogCapture log;
    auto* bare = engine::SceneObject::Create("Bare");
    auto* book = bare->AddComponent<Sheet4Renderer>();
    book->animData.sprites = sprites;
    // The book wakes inside AddComponent, as its object is active, so it is already disabled here;
    // its removal is checked only after the step below.
    EXPECT_FALSE(book->enabled());  // never registered, never shows a sprite
    auto* noMaterial = engine::SceneObject::Create("NoMaterial");
    noMaterial->AddComponent<engine::Renderer>();
    noMaterial->AddComponent<Sheet4Renderer>();
    eng.Step(kFrame);
    EXPECT_EQ(bare->GetComponent<Sheet4Renderer>(), nullptr);
    EXPECT_EQ(noMaterial->GetComponent<Sheet4Renderer>(), nullptr);
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"[Sheet4Renderer] no material found",
                                                       "[Sheet4Renderer] no material found"}));
}

namespace {

float Yaw(const engine::Transform& t) { return engine::ToEulerAngles(t.rotation()).y; }

}  // namespace

// 30 frames of 1/30 s make one second, so 90 degrees per second gives 90. The tolerance takes up
// rounding over the frames.
TEST_F(FlipBook, SpinnerTurnsAQuarterTurnPerSecond) {
    auto* o = engine::SceneObject::Create("Spinner");
    auto* spin = o->AddComponent<RotateAnimation>();
    spin->rotateSpeed = {0, 90, 0};
    eng.RunFrames(30, kFrame);
    EXPECT_NEAR(Yaw(o->transform()), 90, 0.05f);

    engine::Time::SetTimeScale(0);
    eng.RunFrames(30, kFrame);
    EXPECT_NEAR(Yaw(o->transform()), 90, 0.05f);  // paused with the game
    // The time scale is still 0, so the second quarter turn can come only from unscaled time: 90 +
    // 90 = 180.
    spin->ignoreTimeScale = true;
    eng.RunFrames(30, kFrame);
    EXPECT_NEAR(Yaw(o->transform()), 180, 0.05f);  // on real time it turns on
    spin->SetEnabled(false);
    eng.RunFrames(30, kFrame);
    EXPECT_NEAR(Yaw(o->transform()), 180, 0.05f);
}

TEST_F(FlipBook, SpinnerTurnsAboutItsOwnOrTheWorldAxes) {
    auto* tilted = engine::SceneObject::Create("Tilted");
    tilted->transform().SetLocalRotation(engine::Quaternion::Euler(0, 0, 90));  // own y along world -x
    auto* own = tilted->AddComponent<RotateAnimation>();
    own->rotateSpeed = {0, 90, 0};
    auto* other = engine::SceneObject::Create("World");
    other->transform().SetLocalRotation(engine::Quaternion::Euler(0, 0, 90));
    auto* world = other->AddComponent<RotateAnimation>();
    world->rotateSpeed = {0, 90, 0};
    world->isLocal = false;
    eng.RunFrames(30, kFrame);
    // The tilt about z leaves both forwards at +z, so the quarter turns start alike and end on
    // different axes. The first object never sets isLocal, which shows that own axes are the
    // default.
    const engine::Vector3 f1 = engine::Forward(tilted->transform());
    const engine::Vector3 f2 = engine::Forward(other->transform());
    EXPECT_NEAR(f1.y, 1, 1e-3f);  // about its own y (world -x): forward turns up
    EXPECT_NEAR(f2.x, 1, 1e-3f);  // about the world y: forward turns to +x
}
