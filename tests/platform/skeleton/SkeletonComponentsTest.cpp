// The skeleton components on the engine: built at Awake, animated by the engine clock,
// drawn by the cameras (world) or through canvas renderers (UI), and the bone follower.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/CameraRenderState.h"
#include "platform/render/Rendering.h"
#include "platform/render/Screen.h"
#include "platform/skeleton/BoneFollower.h"
#include "platform/skeleton/SkeletonComponents.h"
#include "tests/platform/skeleton/SkeletonFixture.h"

using namespace skeleton;
using engine::SceneObject;

namespace {

// Holds an engine, the hero files and one data asset made from them, which the tests share among
// their components. The engine is declared first, so it exists before the other members and
// outlives them.
class ComponentWorld : public ::testing::Test {
protected:
    void SetUp() override { asset_ = files_.DataAsset(1); }

    engine::Engine engine_;
    skeletontest::HeroFiles files_;
    std::shared_ptr<SkeletonDataAsset> asset_;
};

// Reads a screen pixel with y counted from the bottom, while the framebuffer stores its top row
// first. On a 40 x 40 screen (20, 5) is row 40 - 1 - 5 = 34, which starts at byte (34 x 40 + 20) x
// 4 = 5520.
std::array<uint8_t, 4> ScreenAt(int x, int y) {
    auto& fb = *engine::render::Screen::framebuffer();
    const uint8_t* p = &fb.pixels()[(size_t(fb.height() - 1 - y) * size_t(fb.width()) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace

TEST_F(ComponentWorld, AWorldSkeletonIsBuiltAtAwakeAndAnimatedByTheEngineClock) {
    auto* o = SceneObject::Create("hero");
    // The asset is passed along with AddComponent, so it is there when the component awakes, and
    // the skeleton can be checked before any step.
    auto* hero = o->AddComponent<WorldSkeleton>(asset_);
    ASSERT_TRUE(hero->valid());
    ASSERT_TRUE(hero->animationState());
    EXPECT_TRUE(hero->meshRenderer());
    EXPECT_TRUE(o->GetComponent<engine::MeshFilter>());

    hero->animationState()->SetAnimation(0, "idle", true);
    engine_.Step(0.5f);
    EXPECT_FLOAT_EQ(hero->skeleton()->FindBone("head")->rotation, 5);
    engine_.Step(0.5f);
    EXPECT_FLOAT_EQ(hero->skeleton()->FindBone("head")->rotation, 10);

    // One sub-mesh for the one page; 4 region corners per slot and the hand's 4 vertices.
    const engine::Mesh& mesh = *o->GetComponent<engine::MeshFilter>()->sharedMesh;
    EXPECT_EQ(mesh.vertices.size(), 20u);
    ASSERT_EQ(mesh.subMeshes.size(), 1u);
    // The four region quads and the four-vertex hand each take two triangles, so 5 x 6 = 30
    // indices.
    EXPECT_EQ(mesh.subMeshes[0].size(), 30u);
    // The bounds hold every vertex and touch the outermost ones.
    engine::Vector3 low = mesh.vertices[0], high = mesh.vertices[0];
    for (const engine::Vector3& v : mesh.vertices) {
        // The skeleton lies flat, so z is held at 0 and only x and y are widened.
        low = {std::min(low.x, v.x), std::min(low.y, v.y), 0};
        high = {std::max(high.x, v.x), std::max(high.y, v.y), 0};
    }
    EXPECT_EQ(mesh.boundsMin, low);
    EXPECT_EQ(mesh.boundsMax, high);
    EXPECT_LT(mesh.boundsMin.x, mesh.boundsMax.x);
    ASSERT_EQ(hero->meshRenderer()->materialCount(), 1u);
    // The material carries the atlas page, so the renderer needs no texture of its own.
    EXPECT_EQ(hero->meshRenderer()->sharedMaterial()->mainTexture(), files_.page);

    // An inanimate one has no state and stays posed as code leaves it.
    auto* still = SceneObject::Create("still")->AddComponent<WorldSkeleton>(asset_, false);
    EXPECT_TRUE(still->valid());
    EXPECT_EQ(still->animationState(), nullptr);
}

TEST_F(ComponentWorld, TheCamerasDrawAWorldSkeletonMirroredAndTintedAsItIs) {
    engine::render::Screen::SetResolution(40, 40);
    // Without this the engine's steps would animate the skeleton but not draw it into the
    // framebuffer read below.
    engine::render::Rendering::AttachToEngine();
    auto* camera = SceneObject::Create("camera")->AddComponent<engine::Camera>();
    camera->orthographicSize = 20;  // one pixel per unit; the world (0, 20) at the centre
    camera->transform().SetLocalPosition({0, 20, -10});
    engine::render::CameraRenderState::Of(*camera).clearFlags = engine::render::CameraClearFlags::SolidColor;
    engine::render::CameraRenderState::Of(*camera).backgroundColor = engine::Color::black();

    auto* o = SceneObject::Create("hero");
    auto* hero = o->AddComponent<WorldSkeleton>(asset_);
    hero->skeleton()->ikConstraints()[0].mix = 0;
    // With the hand detached and the IK constraint off, nothing but the body should decide the
    // colour in the middle of the screen.
    hero->skeleton()->FindSlot("hand")->SetAttachment(nullptr);
    engine_.Step(0.02f);
    EXPECT_EQ(ScreenAt(20, 20), (std::array<uint8_t, 4>{0, 0, 255, 255}));  // the body
    EXPECT_EQ(ScreenAt(20, 5), (std::array<uint8_t, 4>{0, 0, 0, 255}));

    // Mirrored: the body is symmetric, the skeleton's origin stays.
    o->transform().SetLocalPosition({10, 0, 0});
    hero->skeleton()->scaleX = -1;
    // The skeleton colour tints every slot. Half alpha turns the blue body over black into 0.5 x
    // 255, rounded to 128, and the framebuffer alpha stays at 255.
    hero->skeleton()->color = {1, 1, 1, 0.5f};
    engine_.Step(0.02f);
    // The object moved 10 units right, so the body is found at pixel 30. Its old place at 20 is
    // black, because the camera clears the screen before drawing.
    EXPECT_EQ(ScreenAt(30, 20), (std::array<uint8_t, 4>{0, 0, 128, 255}));
    EXPECT_EQ(ScreenAt(20, 20), (std::array<uint8_t, 4>{0, 0, 0, 255}));
}

TEST_F(ComponentWorld, AUISkeletonUsesOneCanvasRendererPerTextureWhenAllowed) {
    // The hat on a stand-alone texture makes a second batch after the head's page.
    auto page2 = std::make_shared<engine::Texture2D>("other", 4, 4);
    // A page and a region are built by hand, so that the hat can point at a texture outside the
    // atlas.
    auto pageRecord = std::make_shared<AtlasPage>();
    pageRecord->rendererObject = std::make_shared<engine::Material>(engine::Shader::Find("Skeleton/Normal"));
    pageRecord->rendererObject->SetMainTexture(page2);
    auto region = std::make_shared<AtlasRegion>();
    region->page = pageRecord;
    region->width = region->height = 4;
    region->u2 = region->v = 1;

    auto graphic = std::make_shared<engine::Material>(engine::Shader::Find("Skeleton/Graphic"));
    auto* o = SceneObject::Create("ui");
    auto* ui = o->AddComponent<UISkeleton>(asset_, graphic, true);
    Slot* hat = ui->skeleton()->FindSlot("hat");
    // The copy takes the hat's place in the slot, so its position in the draw order stays the same
    // while its texture changes.
    hat->SetAttachment(hat->attachment()->CopyOntoRegion(region, true, true, 1));
    engine_.Step(0.02f);
    auto renderers = ui->canvasRenderers();
    // The hat is drawn between slots that use the page, and draw order has to be kept, so the page
    // needs two renderers: two textures give three batches.
    ASSERT_EQ(renderers.size(), 3u);  // page, the hat's texture, page again
    // The first batch uses the renderer on the component's own object; further batches get objects
    // of their own, named by their index.
    EXPECT_EQ(renderers[0], o->GetComponent<engine::CanvasRenderer>());
    EXPECT_EQ(renderers[1]->sceneObject()->name(), "SkeletonPart1");
    EXPECT_EQ(renderers[1]->texture(), page2);
    EXPECT_EQ(renderers[0]->texture(), files_.page);
    EXPECT_EQ(renderers[0]->material(), graphic);
    // UI pixels: the body's corners at 100 pixels a unit.
    EXPECT_FLOAT_EQ(renderers[0]->mesh()->vertices[0].x, -500);

    // With the hat gone every remaining slot uses the page, so the list shrinks back to one
    // renderer and leaves out the spare ones.
    hat->SetAttachment(nullptr);
    engine_.Step(0.02f);
    EXPECT_EQ(ui->canvasRenderers().size(), 1u);

    engine::LogCapture log;
    // The last argument forbids extra renderers, so the second texture cannot get one.
    auto* single = SceneObject::Create("single")->AddComponent<UISkeleton>(asset_, graphic, false);
    Slot* hat2 = single->skeleton()->FindSlot("hat");
    hat2->SetAttachment(hat2->attachment()->CopyOntoRegion(region, true, true, 1));
    engine_.Step(0.02f);
    // The second step shows that the warning is given once and not on every frame.
    engine_.Step(0.02f);
    EXPECT_EQ(single->canvasRenderers().size(), 1u);
    EXPECT_EQ(log.Warnings().size(), 1u);
}

TEST_F(ComponentWorld, AComponentWithoutReadableDataDoesNothing) {
    engine::LogCapture log;
    // Three bytes cannot hold a skeleton. The component must still be created, report itself as
    // not valid and get through a step without a skeleton.
    auto broken = SkeletonDataAsset::CreateRuntimeInstance(
        std::make_shared<engine::TextAsset>("broken", std::vector<uint8_t>{1, 2, 3}), {}, false, 1);
    auto* c = SceneObject::Create("broken")->AddComponent<WorldSkeleton>(broken);
    EXPECT_FALSE(c->valid());
    EXPECT_EQ(c->animationState(), nullptr);
    engine_.Step(0.02f);
    EXPECT_TRUE(log.Contains("[Skeleton] broken has no skeleton data"));
    // A component with no asset at all is likewise just not valid.
    auto* none = SceneObject::Create("none")->AddComponent<WorldSkeleton>();
    EXPECT_FALSE(none->valid());
}

TEST_F(ComponentWorld, TheInitialSkinShowsOnceBuiltAndOverwriteRebuilds) {
    auto* o = SceneObject::Create("hero");
    // The component awakes without an asset, so nothing is built yet. The asset and the skin name
    // have to be set before Initialize, which reads them.
    auto* hero = o->AddComponent<WorldSkeleton>();
    hero->skeletonDataAsset = asset_;
    hero->initialSkinName = "b";
    hero->Initialize(false);
    ASSERT_TRUE(hero->valid());
    EXPECT_EQ(hero->skeleton()->skin()->name(), "b");
    // The skin's own attachment must be in the slot after building, not just the skin's name on
    // the skeleton.
    EXPECT_EQ(hero->skeleton()->FindSlot("head")->attachment()->region()->name, "head_b");
    Skeleton* first = hero->skeleton();
    // Passing false keeps a skeleton that is already built, so pointers held by callers stay good.
    hero->Initialize(false);
    EXPECT_EQ(hero->skeleton(), first);
    // Passing true builds again, after which the old pointer must not be used. Only non-null is
    // checked, as a new skeleton may lie at the old address.
    hero->Initialize(true);
    EXPECT_NE(hero->skeleton(), nullptr);
}

TEST_F(ComponentWorld, ABoneFollowerRidesOnItsBone) {
    auto* o = SceneObject::Create("hero");
    o->transform().SetLocalPosition({100, 0, 5});
    auto* hero = o->AddComponent<WorldSkeleton>(asset_);
    hero->skeleton()->ikConstraints()[0].mix = 0;
    auto* rider = SceneObject::Create("rider");
    auto* follower = rider->AddComponent<BoneFollower>();
    // An unknown bone name is refused through the return value, and the follower can still be
    // given a proper bone afterwards.
    EXPECT_FALSE(follower->SetBone(hero, "wing"));
    ASSERT_TRUE(follower->SetBone(hero, "hand"));
    // No animation is set, so nothing overwrites this rotation before the follower reads the bone.
    hero->skeleton()->FindBone("arm")->rotation = 90;
    engine_.Step(0.02f);
    // The hand is 5 units right of and 35 above the skeleton's origin, so with the object at (100,
    // 0, 5) the rider lands at (105, 35, 5).
    EXPECT_NEAR(rider->transform().position().x, 105, 1e-3);
    EXPECT_NEAR(rider->transform().position().y, 35, 1e-3);
    EXPECT_NEAR(rider->transform().position().z, 5, 1e-3);

    follower->followZPosition = false;
    rider->transform().SetPosition({0, 0, -3});
    // Mirroring flips the offset around the object and not around the world: 100 - 5 = 95. The
    // rider's own z of -3 stays, because following z is off.
    hero->skeleton()->scaleX = -1;
    engine_.Step(0.02f);
    EXPECT_NEAR(rider->transform().position().x, 95, 1e-3);
    EXPECT_NEAR(rider->transform().position().z, -3, 1e-3);

    // The rider outlives the skeleton it follows. The follower must then drop its reference and
    // leave the transform where code puts it.
    engine::DestroyImmediate(o);
    rider->transform().SetPosition({1, 2, 3});
    engine_.Step(0.02f);
    EXPECT_EQ(follower->skeletonComponent(), nullptr);
    EXPECT_EQ(rider->transform().position(), engine::Vector3(1, 2, 3));
    // Clear also forgets the bone name, which losing the skeleton alone is not checked to do.
    follower->Clear();
    EXPECT_TRUE(follower->boneName().empty());
}
