// Characters on the skeletal runtime: the demo girl's default skeleton behind the
// characters' seam (skins, mirror, alpha, tracks), a walker's animator states turned
// into her walk and idle animations by direction, and a character without the skeleton
// files, whose calls do nothing.
#include "map/characters/CharacterWorldSkeleton.h"

#include <gtest/gtest.h>

#include "map/characters/CharacterSkeletonAnimationController.h"
#include "map/characters/WalkAnimationFollower.h"
#include "platform/engine/Log.h"
#include "presentation/skeleton/SkeletonWrap.h"
#include "tests/map/characters/TestSkeleton.h"
#include "tests/presentation/AssetWorld.h"
#include "tests/support/TempDir.h"

using namespace BX::Map;
using BX::Skeleton::SkeletonWrap;
using Starts = std::vector<std::string>;

namespace {

const std::string kFiles = std::string(BX_SOURCE_DIR) + "/demo/bundles/v2/";

// A walker's pieces around a character skeleton component of type S: the animator, the
// animation controller with the girl's skins, the follower, and the skeleton child.
template <class S>
struct Character {
    // Members initialise in the order they are declared, so root comes first: the components below
    // are added to it or to its Skeleton child.
    engine::SceneObject* root = engine::SceneObject::Create("Girl");
    engine::Animator* animator = root->AddComponent<engine::Animator>();
    CharacterSkeletonAnimationController* controller = root->AddComponent<CharacterSkeletonAnimationController>();
    S* skeleton = engine::SceneObject::Create("Skeleton", root)->AddComponent<S>();
    WalkAnimationFollower* follower = root->AddComponent<WalkAnimationFollower>();

    Character() {
        // Set before the first engine step, because the controller's Start shows the face skin on
        // this skeleton and takes its name from faceSkinName below.
        controller->mSkeletonAnimation = skeleton;
        controller->faceSkinName = "ALL/girl_f_body";
        controller->backSkinName = "ALL/girl_b_body";
    }
};

class RuntimeCharacter : public presentationtest::AssetWorld {
protected:
    // Each test that wants the real girl calls this before it builds a Character. The skeleton and
    // atlas go in as raw bytes, the texture as a function that decodes the image when it is
    // called.
    void AddDefaultFiles() {
        for (const char* path : {SkeletonWrap::kSkeletonPath, SkeletonWrap::kAtlasPath}) {
            const std::string text = bxtest::TempDir::Read(kFiles + path);
            AddBytes(path, {text.begin(), text.end()});
        }
        const std::string text = bxtest::TempDir::Read(kFiles + SkeletonWrap::kTexturePath);
        const std::vector<uint8_t> png(text.begin(), text.end());
        // The lambda holds its own copy of the image bytes, since it can be called after this
        // function has returned.
        Add(SkeletonWrap::kTexturePath, [png] {
            auto t = std::make_shared<engine::Texture2D>("skin1", 1, 1);
            t->LoadImage(png);
            return t;
        });
    }
    // The wrap is one shared instance, so it is dropped after each test. Otherwise what one test
    // loaded could still be there for the test that runs without files.
    void TearDown() override { SkeletonWrap::DestroyInstance(); }

    // Reads track 0 from the runtime itself rather than through the seam, so it shows what the
    // seam's calls really did. The animation state must exist, so this is only for tests that
    // added the files; an empty track gives an empty string.
    static std::string Playing(const Character<CharacterWorldSkeleton>& c) {
        const auto entry = c.skeleton->runtime()->animationState()->GetCurrent(0);
        return entry ? entry->animation().name() + (entry->loop ? " loop" : "") : "";
    }
};

}  // namespace

TEST_F(RuntimeCharacter, TheGirlIsTheDefaultSkeletonSeenThroughTheCharactersSeam) {
    AddDefaultFiles();
    Character<CharacterWorldSkeleton> girl;
    engine::SceneObject* other = engine::SceneObject::Create("Other");
    auto* second = other->AddComponent<CharacterWorldSkeleton>();
    engine_.Step(0.1f);  // the controller's Start shows the face skin

    skeleton::SkeletonComponent* runtime = girl.skeleton->runtime();
    ASSERT_NE(runtime, nullptr);
    ASSERT_TRUE(runtime->valid());
    // The wrap's lookup by scene object must lead to the same runtime component that the character
    // holds.
    EXPECT_EQ(SkeletonWrap::GetSingleton()->GetSkeletonComponent(girl.skeleton->sceneObject())->component(), runtime);
    EXPECT_NE(&runtime->skeleton()->data(), &second->runtime()->skeleton()->data());  // each her own data
    EXPECT_NE(dynamic_cast<skeleton::WorldSkeleton*>(runtime), nullptr);
    EXPECT_EQ(second->runtime()->sceneObject(), other);

    ASSERT_NE(girl.skeleton->skinName(), nullptr);
    EXPECT_EQ(*girl.skeleton->skinName(), "ALL/girl_f_body");
    girl.controller->PlayLoopAnimation("ALL/girl_b_body", -1, "walk_b");
    EXPECT_EQ(*girl.skeleton->skinName(), "ALL/girl_b_body");
    EXPECT_EQ(runtime->skeleton()->scaleX, -1);
    EXPECT_EQ(girl.controller->GetFaceID(), -1);
    EXPECT_EQ(Playing(girl), "walk_b loop");
    const auto current = girl.skeleton->animationState()->GetCurrent(0);
    ASSERT_TRUE(current);
    EXPECT_EQ(current->animationName, "walk_b");
    EXPECT_FALSE(current->isComplete);

    girl.controller->PlayAnimation("ALL/girl_b_body", -1, "idle_b");  // a one-shot runs to its end
    // 40 frames of 0.1 s are 4 s, which must outlast idle_b. The finished one-shot stays on the
    // track, so its entry can still be read below.
    engine_.RunFrames(40, 0.1f);
    EXPECT_TRUE(girl.skeleton->animationState()->GetCurrent(0)->isComplete);
    girl.controller->PlayEmptyAnimation();
    EXPECT_EQ(Playing(girl), "<empty>");
    girl.skeleton->SetColorAlpha(0.5f);
    EXPECT_FLOAT_EQ(runtime->skeleton()->color.a, 0.5f);

    // Opened just before the refused skin, so the error checked below comes from that call.
    engine::LogCapture log;
    girl.skeleton->SetSkin("no such skin");  // refused by the runtime: the skin stays
    EXPECT_EQ(*girl.skeleton->skinName(), "ALL/girl_b_body");
    EXPECT_FALSE(log.Errors().empty());
}

TEST_F(RuntimeCharacter, TheWalkersDirectionPicksTheSkinMirrorAndAnimation) {
    AddDefaultFiles();
    Character<CharacterWorldSkeleton> girl;
    engine_.Step(0.1f);
    struct Case {
        const char* state;
        const char* skin;
        float faceID;
        const char* playing;
    };
    // N, NE and NW take the back skin and the other directions the face skin. A direction with E
    // in it is mirrored to -1, the rest stay at 1. Run gives walk and Static gives idle, so Static
    // NE is the back skin, -1 and idle_b.
    const Case cases[] = {
        {"Run NE", "ALL/girl_b_body", -1, "walk_b loop"}, {"Run NW", "ALL/girl_b_body", 1, "walk_b loop"},
        {"Run N", "ALL/girl_b_body", 1, "walk_b loop"},   {"Run SE", "ALL/girl_f_body", -1, "walk_f loop"},
        {"Run E", "ALL/girl_f_body", -1, "walk_f loop"},  {"Run SW", "ALL/girl_f_body", 1, "walk_f loop"},
        {"Static NE", "ALL/girl_b_body", -1, "idle_b loop"}, {"Static S", "ALL/girl_f_body", 1, "idle_f loop"},
        {"Static W", "ALL/girl_f_body", 1, "idle_f loop"},
    };
    std::vector<engine::Vector3> drawnMin;
    for (const Case& c : cases) {
        girl.animator->Play(c.state);
        // The follower acts on the animator's state during a frame, so each state needs a step
        // before its results can be read.
        engine_.Step(0.1f);
        EXPECT_EQ(*girl.skeleton->skinName(), c.skin) << c.state;
        EXPECT_EQ(girl.skeleton->scaleX(), c.faceID) << c.state;
        EXPECT_EQ(Playing(girl), c.playing) << c.state;
        // What is drawn is the runtime's mesh, mirrored with her.
        const engine::Mesh& mesh = *girl.skeleton->runtime()->drawing().mesh;
        EXPECT_FALSE(mesh.vertices.empty()) << c.state;
        drawnMin.push_back(mesh.boundsMin);
    }
    // Relies on NE and NW being the first two cases: same skin and animation, opposite mirror.
    // Mirroring turns an outline from a to b into one from -b to -a, so the left edge moves unless
    // she is symmetric about x = 0.
    EXPECT_NE(drawnMin[0].x, drawnMin[1].x);  // NE is NW mirrored
}

TEST(WalkAnimationFollower, PlaysEachNewStateOnceAndLeavesOtherStatesAlone) {
    engine::Engine eng;
    Character<bxtest::TestSkeleton> c;
    eng.Step(0.1f);
    // Forgets anything started during the first step, so the lists below hold only what follows
    // from the states played here.
    c.skeleton->starts.clear();
    c.animator->Play("Run SE");
    eng.RunFrames(3, 0.1f);  // the same state on later frames starts nothing again
    EXPECT_EQ(c.skeleton->starts, Starts{"walk_f loop"});
    EXPECT_EQ(c.skeleton->scale, -1);
    c.animator->Play("Wave");  // a script's own state: the walk keeps playing
    eng.Step(0.1f);
    // Started on the controller directly while the animator is still in Wave. The next step must
    // add nothing to the list, which shows that the follower does not put the walk back.
    c.controller->PlayAnimation("ALL/girl_f_body", 1, "idle_f");
    eng.Step(0.1f);
    EXPECT_EQ(c.skeleton->starts, (Starts{"walk_f loop", "idle_f"}));
    c.animator->Play("Static N");
    eng.Step(0.1f);
    EXPECT_EQ(c.skeleton->starts, (Starts{"walk_f loop", "idle_f", "idle_b loop"}));
    EXPECT_EQ(c.skeleton->skin, "ALL/girl_b_body");
    // Only the controller's reference is cleared. The component lives on, so its list can still be
    // read and must stay at three starts.
    c.controller->mSkeletonAnimation = nullptr;  // without a skeleton nothing happens
    c.animator->Play("Run S");
    eng.Step(0.1f);
    EXPECT_EQ(c.skeleton->starts.size(), 3u);
}

TEST_F(RuntimeCharacter, WithoutTheSkeletonFilesEveryCallDoesNothing) {
    // Opened before the character is built, so errors logged during construction are caught as
    // well as those of the first step.
    engine::LogCapture log;
    Character<CharacterWorldSkeleton> girl;
    engine_.Step(0.1f);
    EXPECT_FALSE(log.Errors().empty());  // the service names the missing files
    // The runtime component exists even without files but is not valid, so callers have to check
    // valid() and not just the pointer.
    ASSERT_NE(girl.skeleton->runtime(), nullptr);
    EXPECT_FALSE(girl.skeleton->runtime()->valid());
    EXPECT_EQ(girl.skeleton->skinName(), nullptr);
    EXPECT_EQ(girl.skeleton->animationState(), nullptr);
    // With the files this state would select the back skin and a mirror of -1; here the scale and
    // the face ID both stay at 1.
    girl.animator->Play("Run NE");
    engine_.Step(0.1f);
    girl.skeleton->SetColorAlpha(0.5f);
    girl.skeleton->SetScaleX(-1);
    EXPECT_EQ(girl.skeleton->scaleX(), 1);
    EXPECT_EQ(girl.controller->GetFaceID(), 1);
    // The initial skin name is an empty string here, whereas skinName() above reports a missing
    // skin as null.
    EXPECT_EQ(girl.skeleton->initialSkinName(), "");
}
