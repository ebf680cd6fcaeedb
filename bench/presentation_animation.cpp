// A frame of 1,000 curve animators with 10 slots each, a frame of 1,000 component tweens
// and a frame of 1,000 flip-books, each against a frame of 1,000 idle components (the
// baseline: the engine's walk with nothing to do), with the heap allocations per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "foundation/framedriver/BXFrameDriver.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ParticleSystem.h"
#include "presentation/animation/BXAnimator.h"
#include "presentation/animation/Sheet4Anim.h"
#include "presentation/tweens/PositionTween.h"
#include "presentation/tweens/ScaleTween.h"

namespace {

constexpr int kObjects = 1000;
constexpr float kFrame = 1.0f / 30.0f;

struct World {
    engine::Engine engine;
    World() {
        engine::Log::SetConsoleLevel(3);  // the missing performance settings are expected
        // One fixed step now spans about 3e10 frames of kFrame (1e9 s against 1/30 s), which is
        // meant to keep fixed-rate work out of the measured frames.
        engine.time().fixedDeltaTime = 1e9f;
    }
    // The body runs before the engine member is destroyed, so the frame driver singleton goes away
    // while the engine still exists, and the next benchmark does not inherit this one's instance.
    ~World() { BX::FrameDriver::BXFrameDriver::DestroyInstance(); }
};

// Steps frames in the measured loop and reports the allocations per frame.
void Measure(benchmark::State& state, engine::Engine& eng) {
    eng.RunFrames(3, kFrame);  // first frames: starts, registrations, look-ups
    // Read after the warm-up frames, so building the scene and the first-frame work are not
    // charged to the per-frame average.
    const long long before = bench::Allocations();
    for (auto _ : state) eng.Step(kFrame);
    state.counters["allocs/iter"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
    // An item is one of the kObjects components, not a slot or a scene object: 100 iterations
    // report 100,000 items in every benchmark here.
    state.SetItemsProcessed(state.iterations() * kObjects);
}

struct Idle : engine::Component {
    int frames = 0;
    // The counter passes through DoNotOptimize so that the increment cannot be dropped and the
    // override keeps a body.
    void Update() override { benchmark::DoNotOptimize(++frames); }
};

void BM_Baseline_IdleComponents(benchmark::State& state) {
    World w;
    for (int i = 0; i < kObjects; ++i) engine::SceneObject::Create("Idle")->AddComponent<Idle>();
    Measure(state, w.engine);
}
BENCHMARK(BM_Baseline_IdleComponents);

// Rises from 0 to the amplitude at time 1 and is back at 0 at time 2, so it ends on its starting
// value and fills exactly the data length of 2 set below.
engine::AnimationCurve Wave(float amplitude) {
    return engine::AnimationCurve({{0, 0, 0, 0}, {1, amplitude, 0, 0}, {2, 0, 0, 0}});
}

void BM_CurveAnimators_10Slots(benchmark::State& state) {
    World w;
    BX::Animation::RegisterProcessorFactories();
    // All animators are given this one data object, so the curves are built once, before the
    // measurement.
    auto data = std::make_shared<BX::Animation::BXAnimatorData>("bench");
    data->length = 2;
    data->mode = 2;
    const char* transformKeys[] = {"m_LocalPosition.x", "m_LocalPosition.y", "m_LocalPosition.z",
                                   "m_LocalScale.x",    "m_LocalScale.y",    "m_LocalScale.z",
                                   "localEulerAnglesRaw.x", "localEulerAnglesRaw.y", "localEulerAnglesRaw.z"};
    // Nine transform slots; the particle slot added after the loop makes the ten in the
    // benchmark's name.
    for (const char* key : transformKeys) data->animatorData.push_back({"Body", key, "engine.Transform", Wave(2)});
    data->animatorData.push_back(
        {"Body", "InitialModule.startRotationZ.scalar", "engine.ParticleSystem", Wave(3)});
    for (int i = 0; i < kObjects; ++i) {
        auto* root = engine::SceneObject::Create("Animated");
        // The child carries the name that every slot uses as its path, and it exists with its
        // particle system before the data is applied. The measured scene therefore holds 2,000
        // objects, two per animator.
        engine::SceneObject::Create("Body", root)->AddComponent<engine::ParticleSystem>();
        root->AddComponent<BX::Animation::BXAnimator>()->ApplyNewAnimatorData(data);
    }
    Measure(state, w.engine);
}
BENCHMARK(BM_CurveAnimators_10Slots);

void BM_ComponentTweens(benchmark::State& state) {
    World w;
    for (int i = 0; i < kObjects; ++i) {
        auto* o = engine::SceneObject::Create("Tweened");
        // Even indices scale and odd ones move, 500 of each. Both styles repeat, so the tweens
        // keep working however many iterations the library chooses to run.
        if (i % 2 == 0) {
            auto* t = o->AddComponent<ScaleTween>();
            t->to = {2, 2, 2};
            t->style = ITweener::Style::PingPong;
            t->method = ITweener::Method::EaseInOut;
        } else {
            auto* t = o->AddComponent<PositionTween>();
            t->to = {0, 5, 0};
            t->style = ITweener::Style::Loop;
            t->method = ITweener::Method::BounceOut;
        }
    }
    Measure(state, w.engine);
}
BENCHMARK(BM_ComponentTweens);

void BM_FlipBooks(benchmark::State& state) {
    World w;
    auto sheet = std::make_shared<engine::Texture2D>("sheet", 256, 256);
    std::vector<std::shared_ptr<engine::Sprite>> sprites;
    for (int i = 0; i < 8; ++i) {
        std::string name = "s";
        name += std::to_string(i);  // not "s" + ...: GCC 12 warns falsely (-Wrestrict) on that form
        // Eight 32-pixel cells side by side fill the 256-pixel sheet width exactly: the last one
        // starts at 224.
        sprites.push_back(std::make_shared<engine::Sprite>(name, sheet, engine::Rect{32.0f * i, 0, 32, 32}));
    }
    for (int i = 0; i < kObjects; ++i) {
        auto* o = engine::SceneObject::Create("Book");
        o->AddComponent<engine::SpriteRenderer>();
        o->AddComponent<BX::Animation::Sheet4SpriteRenderer>()->animData.sprites = sprites;
    }
    Measure(state, w.engine);
}
BENCHMARK(BM_FlipBooks);

}  // namespace
