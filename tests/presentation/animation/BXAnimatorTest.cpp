// The curve animator: property keys, shared processors, wrap modes, the random start,
// missing targets, the factory registry, and its authored data.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "foundation/framedriver/BXFrameDriver.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EulerAngles.h"
#include "platform/engine/Log.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Random.h"
#include "presentation/animation/BXAnimator.h"

using namespace BX::Animation;
using engine::AnimationCurve;
using engine::Vector3;

namespace {

// Both keys hold the same value, so the result does not depend on the time at which the curve is
// read.
AnimationCurve Constant(float v) { return AnimationCurve::Linear(0, v, 1, v); }
// value = time over the pass: the node shows the curve time it was read at.
AnimationCurve Clock(float length) { return AnimationCurve::Linear(0, 0, length, length); }

constexpr const char* kTransform = "engine.Transform";

// Gives each test a Root with a child called Node. Data builds animator data from slots, which a
// test either applies by hand through Init and Apply or hands to Animate to be played by frames.
// Slot paths are relative to Root, and an empty path means Root itself.
class BXAnimatorTest : public ::testing::Test {
protected:
    engine::Engine eng;
    // Members are initialised in the order they are declared, and node needs root as its parent,
    // so root has to stay above it.
    engine::SceneObject* root = engine::SceneObject::Create("Root");
    engine::SceneObject* node = engine::SceneObject::Create("Node", root);

    // Runs for every test in the process; registering again is harmless, as
    // RegistrationIsOnceAndASecondIsIgnored checks.
    void SetUp() override { RegisterProcessorFactories(); }

    std::shared_ptr<BXAnimatorData> Data(std::vector<BXAnimatorDataSlot> slots, float length = 1, int mode = 0) {
        auto d = std::make_shared<BXAnimatorData>("test");
        d->animatorData = std::move(slots);
        d->length = length;
        d->mode = mode;
        return d;
    }
    // The component is added without data and only then given some, so it is ApplyNewAnimatorData
    // that builds the processors and sets the time to 0.
    BXAnimator* Animate(std::shared_ptr<BXAnimatorData> data) {
        auto* a = root->AddComponent<BXAnimator>();
        a->ApplyNewAnimatorData(std::move(data));
        return a;
    }
};

// One key with the value its curve gives, and the whole local transform expected afterwards, so a
// write to a wrong component is caught too.
struct KeyCase {
    const char* key;
    float value;
    Vector3 position;
    Vector3 scale;
    engine::Quaternion rotation;
};

}  // namespace

// Applies one slot at a time without an animator. Keys that are misspelt or belong to another kind
// must leave the transform as it was.
TEST_F(BXAnimatorTest, EachPropertyKeyWritesItsComponent) {
    const engine::Quaternion id = engine::Quaternion::identity();
    const KeyCase cases[] = {
        {"m_LocalPosition.x", 2, {2, 0, 0}, {1, 1, 1}, id},
        {"m_LocalPosition.y", 2, {0, 2, 0}, {1, 1, 1}, id},
        {"m_LocalPosition.z", 2, {0, 0, 2}, {1, 1, 1}, id},
        {"m_LocalScale.x", 3, {}, {3, 1, 1}, id},
        {"m_LocalScale.y", 3, {}, {1, 3, 1}, id},
        {"m_LocalScale.z", 3, {}, {1, 1, 3}, id},
        {"m_LocalRotation.x", 0.5f, {}, {1, 1, 1}, {0.5f, 0, 0, 1}},  // the values as they are
        {"m_LocalRotation.y", 0.5f, {}, {1, 1, 1}, {0, 0.5f, 0, 1}},
        {"m_LocalRotation.z", 0.5f, {}, {1, 1, 1}, {0, 0, 0.5f, 1}},
        {"m_LocalRotation.w", 0.5f, {}, {1, 1, 1}, {0, 0, 0, 0.5f}},
        {"m_localposition.x", 2, {}, {1, 1, 1}, id},   // keys are exact texts
        {"m_LocalPosition.w", 2, {}, {1, 1, 1}, id},   // no such component
        {"m_LocalPositionXx", 2, {}, {1, 1, 1}, id},
        {"InitialModule.startRotationX.scalar", 2, {}, {1, 1, 1}, id},  // not a transform key
    };
    for (const KeyCase& c : cases) {
        // All cases share the node, so it is reset each time to keep one case's write out of the
        // next.
        node->transform().SetLocalPosition({});
        node->transform().SetLocalScale({1, 1, 1});
        node->transform().SetLocalRotation(id);
        auto data = Data({{"Node", c.key, kTransform, Constant(c.value)}});
        ProcessorList p = data->Init(root);
        data->Apply(0.5f, p);
        EXPECT_EQ(node->transform().localPosition(), c.position) << c.key;
        EXPECT_EQ(node->transform().localScale(), c.scale) << c.key;
        // Rotation components are written raw and not normalised: x = 0.5 with w = 1 stays (0.5,
        // 0, 0, 1), whose length is about 1.118.
        EXPECT_EQ(node->transform().localRotation(), c.rotation) << c.key;
    }
    // Euler angles get their own loop because they are stored as a quaternion and read back with
    // rounding, so they are compared within a tolerance and on the driven axis alone.
    for (auto [key, axis] : {std::pair{"localEulerAnglesRaw.x", 0}, {"localEulerAnglesRaw.y", 1}, {"localEulerAnglesRaw.z", 2}}) {
        node->transform().SetLocalRotation(id);
        auto data = Data({{"Node", key, kTransform, Constant(30)}});
        data->Apply(0, data->Init(root));
        const Vector3 e = engine::localEulerAngles(node->transform());
        EXPECT_NEAR(axis == 0 ? e.x : axis == 1 ? e.y : e.z, 30, 1e-3f) << key;
    }
}

// Sharing goes by type text and path, not by property, so position and scale slots of one type end
// up in the same processor.
TEST_F(BXAnimatorTest, SlotsOfOneKindAndPathShareOneProcessor) {
    node->transform().SetLocalPosition({1, 5, 1});
    node->transform().SetLocalScale({7, 2, 7});
    auto data = Data({{"Node", "m_LocalPosition.x", kTransform, Constant(10)},
                      {"Node", "m_LocalPosition.z", kTransform, Constant(20)},
                      {"Node", "m_LocalScale.y", kTransform, Constant(4)},
                      {"Node", "m_LocalScale.x", "engine.SceneObject", Constant(9)}});
    // The list has one entry per slot in slot order; slots that share a processor repeat the same
    // pointer.
    ProcessorList p = data->Init(root);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0], p[1]);
    EXPECT_EQ(p[1], p[2]);
    EXPECT_NE(p[3], p[0]);  // another kind: its own, even for the same node
    // The shared processor writes its scale as (7, 4, 7). The other one had already read (7, 2,
    // 7), changes x to 9 and writes last, so the 4 is lost.
    data->Apply(0, p);
    // One read before and one write after: x and z from the two position slots, y kept.
    EXPECT_EQ(node->transform().localPosition(), (Vector3{10, 5, 20}));
    // The other kind read the scale before the first wrote y, and wrote last.
    EXPECT_EQ(node->transform().localScale(), (Vector3{9, 2, 7}));
}

// The Clock curve makes the node's x equal to the time the curve was read at, so each row states
// the wrapped time directly.
TEST_F(BXAnimatorTest, ModeOneHoldsTheEndAndEveryOtherModeRepeats) {
    struct Row {
        int mode;
        float time;
        float read;
    };
    // With a length of 2, mode 1 clamps, so 7 reads 2. The other modes take the remainder: 5 reads
    // 1, and 4, a whole number of passes, reads 0 and not the end.
    const Row rows[] = {{1, 0.5f, 0.5f}, {1, 1, 1}, {1, 2, 2}, {1, 7, 2},  {2, 5, 1}, {2, 4, 0},
                        {0, 5, 1},       {4, 5, 1}, {8, 5, 1}, {8, 4, 0}, {2, 0.5f, 0.5f}};
    for (const Row& r : rows) {
        auto data = Data({{"", "m_LocalPosition.x", kTransform, Clock(2)}}, 2, r.mode);
        data->Apply(r.time, data->Init(root));
        EXPECT_FLOAT_EQ(root->transform().localPosition().x, r.read) << "mode " << r.mode << " at " << r.time;
    }
}

// The Euler slot is listed before the quaternion slots and still wins, so the result does not come
// from slot order.
TEST_F(BXAnimatorTest, FramesPlayFromTheStartAndEulerAnglesWinOverTheQuaternion) {
    auto* a = Animate(Data({{"Node", "localEulerAnglesRaw.y", kTransform, Clock(1)},
                            {"Node", "m_LocalRotation.y", kTransform, Constant(0.7f)},
                            {"Node", "m_LocalRotation.w", kTransform, Constant(0.7f)},
                            {"", "m_LocalPosition.x", kTransform, Clock(1)}},
                           1, 2));
    eng.Step(0.25f);  // the first frame shows time 0
    EXPECT_EQ(root->transform().localPosition().x, 0);
    EXPECT_NEAR(engine::localEulerAngles(node->transform()).y, 0, 1e-3f);
    eng.Step(0.25f);
    EXPECT_FLOAT_EQ(root->transform().localPosition().x, 0.25f);
    EXPECT_NEAR(engine::localEulerAngles(node->transform()).y, 0.25f, 1e-3f);  // not the quaternion's 90°
    // Time moves on after the values are applied: two frames of 0.25 s bring it to 0.5 while the
    // pose shown is the one for 0.25.
    EXPECT_FLOAT_EQ(a->time, 0.5f);
}

// Both slots share a processor, so this also shows that switching the target off does not stop its
// position from being written.
TEST_F(BXAnimatorTest, ActiveFlagSwitchesTheTargetAtOnce) {
    auto* lamp = engine::SceneObject::Create("Lamp", node);
    auto data = Data({{"Node/Lamp", "m_IsActive", kTransform, AnimationCurve::Linear(0, 0, 1, 1)},
                      {"Node/Lamp", "m_LocalPosition.y", kTransform, Constant(3)}});
    ProcessorList p = data->Init(root);
    data->Apply(0, p);  // 0: off, and the rest of the frame still runs
    EXPECT_FALSE(lamp->activeSelf());
    EXPECT_EQ(lamp->transform().localPosition().y, 3);
    // The curve gives 0.5 here, not 1, which shows that anything other than 0 counts as on.
    data->Apply(0.5f, p);  // any other value: on
    EXPECT_TRUE(lamp->activeSelf());
}

// A slot can fail because its path, its type or the component it needs is absent. Each leaves a
// null entry that Apply passes over.
TEST_F(BXAnimatorTest, MissingKindsAndPathsLeaveTheOtherSlotsWorking) {
    auto data = Data({{"Nowhere", "m_LocalPosition.x", kTransform, Constant(1)},
                      {"Node", "m_LocalPosition.x", "engine.Unknown", Constant(1)},
                      {"Node", "m_LocalPosition.y", kTransform, Constant(2)},
                      {"Nowhere", "m_LocalPosition.z", kTransform, Constant(1)},
                      {"Node", "InitialModule.startRotationX.scalar", "engine.ParticleSystem", Constant(1)}});
    // Null entries stay in the list so that index i still belongs to slot i.
    ProcessorList p = data->Init(root);
    EXPECT_EQ(p[0], nullptr);
    EXPECT_EQ(p[1], nullptr);
    EXPECT_NE(p[2], nullptr);
    EXPECT_EQ(p[3], nullptr);  // shares the empty entry of slot 0
    EXPECT_EQ(p[4], nullptr);  // no particle system there
    data->Apply(0, p);
    EXPECT_EQ(node->transform().localPosition(), (Vector3{0, 2, 0}));
}

TEST_F(BXAnimatorTest, ParticleSystemStartRotationMultipliers) {
    // Added before Init, because that is when the component is looked up; without it the entries
    // would be null.
    auto* ps = node->AddComponent<engine::ParticleSystem>();
    auto data = Data({{"Node", "InitialModule.startRotationX.scalar", "engine.ParticleSystem", Constant(1)},
                      {"Node", "InitialModule.startRotationY.scalar", "engine.ParticleSystem", Constant(2)},
                      {"Node", "InitialModule.startRotationZ.scalar", "engine.ParticleSystem", Constant(3)},
                      {"Node", "m_LocalPosition.x", "engine.ParticleSystem", Constant(3)}});
    // The last slot uses a transform key under the particle type. It matches nothing there, so the
    // node's x stays 0.
    data->Apply(0, data->Init(root));
    EXPECT_EQ(ps->main().startRotationXMultiplier(), 1);
    EXPECT_EQ(ps->main().startRotationYMultiplier(), 2);
    EXPECT_EQ(ps->main().startRotationZMultiplier(), 3);
    EXPECT_EQ(node->transform().localPosition().x, 0);
}

// The start point is drawn anew at each enable, between 0 and randomOffset.
TEST_F(BXAnimatorTest, EachEnableStartsWithinTheRandomOffset) {
    // A fixed seed gives the same draws on every run, so the count of distinct starts below cannot
    // fail by chance.
    engine::Random::InitState(11);
    auto* a = Animate(Data({{"", "m_LocalPosition.x", kTransform, Clock(2)}}, 2, 2));
    // Switched off before the offset is set, so that the first enable in the loop already draws
    // with it.
    a->SetEnabled(false);
    a->randomOffset = 0.5f;
    std::set<float> starts;
    for (int i = 0; i < 20; ++i) {
        a->SetEnabled(true);
        EXPECT_GE(a->time, 0);
        EXPECT_LE(a->time, 0.5f);
        starts.insert(a->time);
        a->SetEnabled(false);
    }
    // Twenty draws with more than ten different values rule out a start that is drawn once and
    // then reused.
    EXPECT_GT(starts.size(), 10u);
    a->SetEnabled(true);
    const float start = a->time;
    eng.Step(0.1f);  // the first frame shows the start point
    EXPECT_FLOAT_EQ(root->transform().localPosition().x, start);
}

TEST_F(BXAnimatorTest, EnabledAnimatorsAreDrivenAndDisabledOnesLeaveTheDriver) {
    auto* driver = BX::FrameDriver::BXFrameDriver::Instance();
    // Counts are compared with this starting value, so other users of the driver do not matter.
    const size_t before = driver->UpdateCount();
    auto* a = Animate(Data({{"", "m_LocalPosition.x", kTransform, Clock(1)}}, 1, 2));
    EXPECT_EQ(driver->UpdateCount(), before + 1);
    a->SetEnabled(false);
    // Leaving the driver is what stops the clock: the step that follows does not advance the
    // disabled animator, whose time stays 0.
    EXPECT_EQ(driver->UpdateCount(), before);
    eng.Step(0.5f);
    EXPECT_EQ(a->time, 0);

    auto* bare = engine::SceneObject::Create("Bare")->AddComponent<BXAnimator>();  // no data: nothing
    EXPECT_TRUE(bare->processors.empty());
    eng.Step(0.5f);
    EXPECT_EQ(bare->time, 0);
}

// The first registration for a type stays in force, and the one offered later is refused with
// false.
TEST_F(BXAnimatorTest, RegistrationIsOnceAndASecondIsIgnored) {
    EXPECT_NO_THROW(RegisterProcessorFactories());
    EXPECT_FALSE(BXAnimatorProcessor::AddFactory(
        kTransform, std::make_shared<BXAnimatorParticleSystemProcessor::BXAnimatorParticleSystemProcessorFactory>()));
    // The transform type still yields its own processor after the particle factory was offered for
    // it. The SceneObject type yields the same class, and a type nobody registered yields null.
    EXPECT_NE(dynamic_cast<BXAnimatorTransformProcessor*>(BXAnimatorProcessor::GetProcessor(kTransform).get()), nullptr);
    EXPECT_NE(dynamic_cast<BXAnimatorTransformProcessor*>(BXAnimatorProcessor::GetProcessor("engine.SceneObject").get()),
              nullptr);
    EXPECT_EQ(BXAnimatorProcessor::GetProcessor("engine.Camera"), nullptr);
}

// A length of 0 leaves nothing to wrap by. The curve runs from 5 to 6, so a steady 5 shows that it
// is read at time 0.
TEST_F(BXAnimatorTest, ALengthOfZeroReadsTheCurvesAtZeroWithOneLog) {
    engine::LogCapture log;
    auto data = Data({{"", "m_LocalPosition.x", kTransform, AnimationCurve::Linear(0, 5, 1, 6)}}, 0, 2);
    Animate(data);
    eng.RunFrames(5, 0.25f);
    EXPECT_EQ(root->transform().localPosition().x, 5);
    // One error after five frames: it is reported once, not on each frame.
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(log.ContainsFragment("has a length of 0 or less"));
}

TEST_F(BXAnimatorTest, ARepeatingAnimationKeepsMovingAfterDaysOfRunning) {
    auto* a = Animate(Data({{"", "m_LocalPosition.x", kTransform, Clock(2)}}, 2, 2));
    // This is 2,592,000 s, where neighbouring float values are 0.25 apart. Adding 1/30 would round
    // back to the same number, so the pose would freeze unless the time were wrapped.
    a->time = 30 * 24 * 3600;  // a month of play: the frame time is far below the time's precision
    std::vector<float> shown;
    for (int i = 0; i < 4; ++i) {
        eng.Step(1.0f / 30);
        shown.push_back(root->transform().localPosition().x);
    }
    EXPECT_LT(a->time, 2.0f);
    // 2,592,000 is a whole number of 2 s passes, so play resumes from 0, and four short frames
    // stay clear of the next wrap, which would break the even steps.
    for (size_t i = 2; i < shown.size(); ++i) EXPECT_NEAR(shown[i] - shown[i - 1], 1.0f / 30, 1e-4f);

    auto* once = engine::SceneObject::Create("Once")->AddComponent<BXAnimator>();
    once->ApplyNewAnimatorData(Data({{"", "m_LocalPosition.x", kTransform, Clock(2)}}, 2, 1));
    // 90 frames make 3 s, one more than the length, so the time runs past 2 while the pose stays
    // at the end value.
    eng.RunFrames(90, 1.0f / 30);
    EXPECT_GT(once->time, 2.0f);  // holding its end needs no wrapping
    EXPECT_FLOAT_EQ(once->transform().localPosition().x, 2);
}

TEST_F(BXAnimatorTest, ApplyNewAnimatorDataRebuildsAndRestarts) {
    auto* a = Animate(Data({{"", "m_LocalPosition.x", kTransform, Clock(1)}}, 1, 2));
    // Moves the time away from 0 first, so that the check after the new data shows a real restart.
    eng.RunFrames(3, 0.25f);
    a->ApplyNewAnimatorData(Data({{"Node", "m_LocalPosition.y", kTransform, Constant(4)}}));
    EXPECT_EQ(a->time, 0);
    // The old processor is replaced and not added to, so the list matches the single slot of the
    // new data.
    ASSERT_EQ(a->processors.size(), 1u);
    eng.Step(0.25f);
    EXPECT_EQ(node->transform().localPosition().y, 4);
}

// Reads the same record twice, once directly and once as a settings asset decoded from a bundle.
TEST_F(BXAnimatorTest, DataFromItsSettingsRecordAndFromABundle) {
    const std::string json = R"({"type": "BXAnimatorData", "length": 2, "mode": 1, "animatorData": [
        {"path": "Node", "property": "m_LocalScale.x", "type": "engine.Transform", "curve": [[0, 1, 0, 0], [2, 3, 0, 0]]}]})";
    auto data = BXAnimatorData::FromJson("Wing", json);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->length, 2);
    EXPECT_EQ(data->mode, 1);
    ASSERT_EQ(data->animatorData.size(), 1u);
    EXPECT_EQ(data->animatorData[0].Path(), "Node");
    // The keys are 1 at time 0 and 3 at time 2, so the middle of the curve gives 2.
    EXPECT_EQ(data->animatorData[0].Curve().Evaluate(1), 2);
    // Any bad part rejects the whole record with null: a list instead of an object, another type,
    // a length or curve given as text, a mode too large for an int, and text that is not JSON.
    for (const char* bad : {"[]", R"({"type": "Other"})", R"({"length": "long"})",
                            R"({"animatorData": [{"curve": "none"}]})", R"({"mode": 1e300})", "not json"})
        EXPECT_EQ(BXAnimatorData::FromJson("Bad", bad), nullptr) << bad;

    // Has to come before the bundle is loaded from, so that the settings bytes can be turned into
    // BXAnimatorData.
    BXAnimatorData::RegisterDecoder();
    auto bytes = engine::AssetBundle::Encode({{"anim/wing.asset", engine::AssetType::Settings,
                                               std::vector<uint8_t>(json.begin(), json.end())}});
    auto bundle = engine::AssetBundle::LoadFromMemory(bytes, "anim");
    ASSERT_NE(bundle, nullptr);
    auto loaded = bundle->LoadAsset<BXAnimatorData>("anim/wing.asset");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->animatorData[0].Property(), "m_LocalScale.x");
    bundle->Unload(true);
}
