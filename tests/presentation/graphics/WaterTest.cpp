// The water surface and its ripples on the driven clock: the ripple interval, the view
// the texture follows, the ripple's timeline and its return to the pool.
#include <gtest/gtest.h>

#include "content/pools/PoolManager.h"
#include "foundation/performance/PerformanceManager.h"
#include "foundation/scheduling/BXCoroutineMgr.h"
#include "foundation/timers/TimerManager.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/RectTransform.h"
#include "platform/render/Screen.h"
#include "presentation/PresentationComponentTypes.h"
#include "presentation/graphics/WaterRipple.h"
#include "presentation/graphics/WaterSurface.h"
#include "shell/components/LuaComponentTypes.h"
#include "tests/presentation/AssetWorld.h"

using BX::WaterRipple;
using BX::WaterSurface;
using engine::SceneObject;

namespace {

// The smallest object a ripple needs: the WaterRipple component on the root and an image on a
// child, which the component picks up as its img.
constexpr const char* kRipple = R"({"name": "WaterRipple", "components": [{"type": "WaterRipple"}],
    "children": [{"name": "RippleImage", "components": [{"type": "RectTransform"}, {"type": "BXImage"}]}]})";

// Supplies what a water surface looks up for itself: the ripple template, a camera under
// Cameras/MapCamera and a 1080 x 1920 screen. Component types are registered before anything
// instantiates the template, since its JSON names them.
class WaterWorld : public presentationtest::AssetWorld {
protected:
    void SetUp() override {
        AssetWorld::SetUp();
        BX::Presentation::RegisterPresentationTypes();
        BxLuaComponentTypes::RegisterLuaComponentTypes();
        Add(WaterSurface::kRippleTemplate,
            [] { return std::make_shared<engine::DataAsset>("WaterRipple", engine::AssetType::Template, kRipple); });
        engine::render::Screen::SetResolution(1080, 1920);
        auto* cameras = SceneObject::Create("Cameras");
        camera_ = SceneObject::Create("MapCamera", cameras)->AddComponent<engine::Camera>();
        camera_->orthographicSize = 960;  // one pixel per unit, (0, 0) at the screen's centre
        camera_->transform().SetLocalPosition({0, 0, -10});
    }
    // The pool, coroutine, timer and performance managers are singletons that outlive a test.
    // Dropping them here keeps pooled ripples and running timelines out of the next one.
    void TearDown() override {
        BX::PoolManager::DestroyInstance();
        BX::Yield::BXCoroutineMgr::DestroyInstance();
        BX::TimerManager::DestroyInstance();
        BX::PerformanceManager::DestroyInstance();
    }

    // The rect size and the image go on before WaterSurface, because the surface works out its
    // width and interval as it is added: the tests read both without stepping a frame.
    WaterSurface* Water(float w, float h) {
        auto* o = SceneObject::Create("Water");
        o->AddComponent<engine::RectTransform>()->SetSizeDelta({w, h});
        o->AddComponent<engine::RawImage>();
        return o->AddComponent<WaterSurface>();
    }
    // Spawned ripples are direct children of the water, so one level of the tree is enough;
    // children without the component are passed over.
    static std::vector<WaterRipple*> Ripples(WaterSurface* water) {
        std::vector<WaterRipple*> out;
        for (engine::Transform* child : water->transform().children())
            if (auto* r = child->sceneObject()->GetComponent<WaterRipple>()) out.push_back(r);
        return out;
    }

    engine::Camera* camera_ = nullptr;
};

}  // namespace

TEST_F(WaterWorld, TheIntervalShrinksWithTheAreaAndTheTextureFollowsTheView) {
    engine::Random::InitState(11);
    WaterSurface* water = Water(800, 400);
    EXPECT_EQ(water->mapCamera.Get(), camera_);
    EXPECT_FLOAT_EQ(water->width, 800);
    // Interval times area is constant here: 800 x 400 gives 7.5 s, and 400 x 400, half the area,
    // gives 15 s. The first wait is drawn at random between 0 and the interval, hence a range
    // check.
    EXPECT_FLOAT_EQ(water->rippleInterval, 7.5f);
    EXPECT_GE(water->rippleTime, 0);
    EXPECT_LE(water->rippleTime, 7.5f);
    EXPECT_FLOAT_EQ(Water(400, 400)->rippleInterval, 15);

    // The offset is the water's screen position in pixels over 1024. The camera puts the world
    // origin at (540, 960), so (100, -200) lands on (540 + 100, 960 - 200) = (640, 760).
    water->transform().SetPosition({100, -200, 0});
    engine_.Step(0.02f);
    const engine::Rect uv = water->sceneObject()->GetComponent<engine::RawImage>()->uvRect;
    EXPECT_FLOAT_EQ(uv.x, 640 / 1024.0f);
    EXPECT_FLOAT_EQ(uv.y, 760 / 1024.0f);
    EXPECT_FLOAT_EQ(uv.width, 800 / 1024.0f * 1.58f);
    EXPECT_FLOAT_EQ(uv.height, 400 / 1024.0f * 1.58f);
}

TEST_F(WaterWorld, RipplesComeFromThePoolAtRandomPlacesAndWaitsInsideTheInterval) {
    engine::Random::InitState(5);
    WaterSurface* water = Water(800, 400);
    // Cuts the random first wait to less than one 0.02 s step, so exactly one ripple appears in
    // the next frame.
    water->rippleTime = 0.01f;
    engine_.Step(0.02f);
    auto ripples = Ripples(water);
    ASSERT_EQ(ripples.size(), 1u);
    const engine::Vector3 p = ripples[0]->transform().localPosition();
    EXPECT_GE(p.x, 0);
    EXPECT_LE(p.x, 800);
    EXPECT_GE(p.y, 0);
    EXPECT_LE(p.y, 400);
    EXPECT_EQ(p.z, 1);
    EXPECT_GT(water->rippleTime, 0);
    EXPECT_LE(water->rippleTime, 7.5f);

    // Over a long run every wait stays within the interval, and ripples keep coming.
    int spawned = 1;
    // rippleTime counts down, so a rise across a step means that a ripple was made and a new wait
    // drawn. The count starts at 1 for the ripple above. Waits of the full 7.5 s would give only 8
    // ripples in 60 s, so passing 10 relies on the random waits being shorter; the seed makes them
    // repeatable.
    for (int i = 0; i < 3000; ++i) {
        const float before = water->rippleTime;
        engine_.Step(0.02f);
        if (water->rippleTime > before) {
            ++spawned;
            EXPECT_LE(water->rippleTime, 7.5f);
        }
    }
    EXPECT_GT(spawned, 10);  // 60 s at up to 7.5 s apart
}

TEST_F(WaterWorld, ARippleGrowsFadesAndGoesBackToThePool) {
    SceneObject* o = BX::PoolManager::Instance()->GetObjectFromPool(WaterSurface::kRippleTemplate, 1,
                                                                    BX::PoolManager::PoolInflateType::INCREMENT,
                                                                    BX::PoolManager::PoolRecycleType::ACTIVE);
    ASSERT_TRUE(o);
    auto* ripple = o->GetComponent<WaterRipple>();
    ASSERT_TRUE(ripple && ripple->img);
    // A stale look, as a recycled ripple might have, so that Reset has something to undo.
    ripple->img->color = {1, 0, 0, 0.2f};
    ripple->Reset();
    EXPECT_EQ(ripple->img->color, engine::Color::white());
    EXPECT_EQ(o->transform().localScale(), engine::Vector3(0, 0, 1));
    // The timeline lasts one second and the scale moves linearly from (0, 0, 1): at 0.25 s x has
    // risen to 0.25 and z has dropped to 0.75. Alpha is still 1 here, half at 0.75 s and 0 at the
    // end, which fits a fade over the second half.
    engine_.Step(0.25f);
    EXPECT_NEAR(o->transform().localScale().x, 0.25f, 1e-5);
    EXPECT_NEAR(o->transform().localScale().z, 0.75f, 1e-5);
    EXPECT_FLOAT_EQ(ripple->img->color.a, 1);
    engine_.Step(0.5f);
    EXPECT_NEAR(o->transform().localScale().x, 0.75f, 1e-5);
    EXPECT_NEAR(ripple->img->color.a, 0.5f, 1e-5);

    // Reset while running starts over.
    ripple->Reset();
    // Reset comes at 0.75 s, when the old timeline had 0.25 s left. Had it kept running, the 0.5 s
    // step below would have sent the ripple back to the pool; the object still being active shows
    // that it was stopped.
    EXPECT_EQ(o->transform().localScale(), engine::Vector3(0, 0, 1));
    EXPECT_EQ(ripple->img->color.a, 1);
    engine_.Step(0.5f);
    EXPECT_TRUE(o->activeSelf());
    EXPECT_NEAR(o->transform().localScale().x, 0.5f, 1e-5);
    engine_.Step(0.5f);
    EXPECT_NEAR(ripple->img->color.a, 0, 1e-5);
    EXPECT_FALSE(o->activeSelf());  // back in its pool
    // Asking the pool again returns the very same object, so the ripple was handed back and not
    // merely switched off.
    EXPECT_EQ(BX::PoolManager::Instance()->GetObjectFromPool(WaterSurface::kRippleTemplate, 1,
                                                             BX::PoolManager::PoolInflateType::INCREMENT,
                                                             BX::PoolManager::PoolRecycleType::ACTIVE),
              o);
}

TEST_F(WaterWorld, WaterOfNoAreaMakesNoRipplesAndAMissingCameraIsLoggedOnce) {
    WaterSurface* flat = Water(0, 400);
    // A width of 0 gives an interval of 0, which has to mean no ripples rather than one every
    // frame. The run lasts 10 s, longer than the 7.5 s interval of the 800 x 400 water.
    EXPECT_EQ(flat->rippleInterval, 0);
    engine_.RunFrames(100, 0.1f);
    EXPECT_TRUE(Ripples(flat).empty());

    // Both objects go before the log capture starts, so the single error counted below belongs to
    // the second surface, which is created with no camera to find.
    engine::DestroyImmediate(flat->sceneObject());
    engine::DestroyImmediate(camera_->sceneObject());
    engine::LogCapture log;
    WaterSurface* blind = Water(800, 400);
    engine_.RunFrames(3, 0.02f);
    EXPECT_EQ(blind->mapCamera.Get(), nullptr);
    EXPECT_EQ(log.Errors().size(), 1u);  // once, not every frame
}
