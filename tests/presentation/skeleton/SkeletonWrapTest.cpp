// The skeleton service and its entries: the default set-up, world and UI components, the
// entry cache, dressing slots from part images, the animation operations, bones, IK,
// colours, sorting and snapshots.
#include <gtest/gtest.h>

#include <set>

#include "content/scripthttp/Base64.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/render/Screen.h"
#include "presentation/skeleton/BXSpineAtlasAsset.h"
#include "presentation/skeleton/SkeletonWrap.h"
#include "tests/platform/skeleton/SkeletonFixture.h"
#include "tests/presentation/AssetWorld.h"

using BX::Skeleton::BXSpineAtlasAsset;
using BX::Skeleton::SkeletonEntry;
using BX::Skeleton::SkeletonWrap;
using engine::SceneObject;

namespace {

// The tests reach skeletons through the SkeletonWrap singleton, which wraps a scene object's
// skeleton in a cached SkeletonEntry; the entry then dresses slots, plays animations and edits
// bones and colours. The service also owns the list of atlases: the default one comes first, and
// MakeAtlas appends runtime ones as part images need room. SetUp has to register the three default
// assets before a test first calls Wrap(), and TearDown destroys the singleton so that entries and
// atlases do not reach the next test.
class WrapWorld : public presentationtest::AssetWorld {
protected:
    // Registers the hero skeleton under the service's default paths, plus three part images. There
    // is deliberately no boy_head or girl_hair image here: the dressing tests rely on their
    // absence.
    void SetUp() override {
        AssetWorld::SetUp();
        skeletontest::HeroFiles files;
        AddBytes(SkeletonWrap::kSkeletonPath, files.sources.skeletonFile);
        AddBytes(SkeletonWrap::kAtlasPath, {files.sources.atlasText.begin(), files.sources.atlasText.end()});
        // The loader below runs after files has gone out of scope, so it captures its own copy of
        // the PNG bytes.
        const std::vector<uint8_t> png = files.sources.atlasPage;
        Add(SkeletonWrap::kTexturePath, [png] {
            auto t = std::make_shared<engine::Texture2D>("skin1", 1, 1);
            t->LoadImage(png);
            return t;
        });
        // The part images differ in size, so a test can tell from a texture's width which one it
        // got.
        AddTexture("SpineAssets/SkinPart/boy_hat.png", 20, 10, {0, 255, 0, 255});
        AddTexture("SpineAssets/SkinPart/boy_hair.png", 16, 6, {255, 255, 0, 255});
        AddTexture("SpineAssets/SkinPart/girl_hat.png", 22, 11, {255, 0, 255, 255});
    }
    void TearDown() override { SkeletonWrap::DestroyInstance(); }

    SkeletonWrap& Wrap() { return *SkeletonWrap::GetSingleton(); }
    // Passing the graphic flag makes GetSkeletonComponent add a skeleton where the object has
    // none, a UI one for true and a world one for false.
    std::shared_ptr<SkeletonEntry> Character(const std::string& name = "hero", bool graphic = false) {
        return Wrap().GetSkeletonComponent(SceneObject::Create(name), graphic);
    }
    // The entry must still have its component; after DropEntry component() is null and this would
    // dereference it.
    static skeleton::Skeleton& SkeletonOf(const std::shared_ptr<SkeletonEntry>& e) {
        return *e->component()->skeleton();
    }
};

}  // namespace

TEST_F(WrapWorld, TheServiceIsSetUpFromTheThreeDefaultAssets) {
    SkeletonWrap& wrap = Wrap();
    // One load per asset shows that the set-up ran once.
    EXPECT_EQ(Loads(SkeletonWrap::kSkeletonPath), 1);
    EXPECT_EQ(Loads(SkeletonWrap::kAtlasPath), 1);
    EXPECT_EQ(Loads(SkeletonWrap::kTexturePath), 1);
    EXPECT_EQ(wrap.normalMaterial()->shader()->name(), "Spine/SkeletonFlip");
    EXPECT_EQ(wrap.graphicMaterial()->shader()->name(), "Spine/SkeletonGraphicFlip");
    ASSERT_EQ(wrap.baseAtlas().size(), 1u);
    EXPECT_TRUE(wrap.baseAtlas()[0]->IsLoaded());  // initialised at once
    // The atlas holds a copy of the normal material with the same shader, as its main texture is
    // its own.
    EXPECT_NE(wrap.baseAtlas()[0]->PrimaryMaterial(), wrap.normalMaterial());
    EXPECT_EQ(wrap.baseAtlas()[0]->PrimaryMaterial()->shader(), wrap.normalMaterial()->shader());
    EXPECT_EQ(SkeletonWrap::GetSingleton(), &wrap);
}

TEST_F(WrapWorld, WorldAndUISkeletonsEachWithTheirOwnDataAndOneEntryPerObject) {
    auto* a = SceneObject::Create("a");
    auto* b = SceneObject::Create("b");
    auto world = Wrap().GetSkeletonComponent(a, false);
    auto ui = Wrap().GetSkeletonComponent(b, true);
    ASSERT_TRUE(world && ui);
    auto* worldSkeleton = a->GetComponent<skeleton::WorldSkeleton>();
    auto* uiSkeleton = b->GetComponent<skeleton::UISkeleton>();
    ASSERT_TRUE(worldSkeleton && uiSkeleton);
    EXPECT_EQ(world->component(), worldSkeleton);
    EXPECT_EQ(uiSkeleton->material, Wrap().graphicMaterial());
    EXPECT_TRUE(uiSkeleton->allowMultipleCanvasRenderers);
    // Dressing writes into the skeleton's data (slot names and the default skin), so shared data
    // would let one character's clothes appear on another.
    EXPECT_NE(&worldSkeleton->skeleton()->data(), &uiSkeleton->skeleton()->data());
    // The file holds 10 for this bone, and 10 x 0.01 = 0.1.
    EXPECT_FLOAT_EQ(worldSkeleton->skeleton()->data().bones[1].y, 0.1f);  // scale 0.01
    EXPECT_EQ(world->material()->shader()->name(), "Spine/SkeletonFlip");
    EXPECT_EQ(ui->material()->shader()->name(), "Spine/SkeletonFlip");  // it animates too

    // With or without the flag, an object that already has an entry gets that same entry, and no
    // second component is added.
    EXPECT_EQ(Wrap().GetSkeletonComponent(a, false), world);
    EXPECT_EQ(Wrap().GetSkeletonComponent(a), world);
    EXPECT_EQ(a->GetComponents<skeleton::SkeletonComponent>().size(), 1u);
    EXPECT_EQ(Wrap().entryCount(), 2u);

    // Without adding: an object with no skeleton gets none; an authored still one is
    // wrapped, and its entry's part material is the graphic one.
    auto* plain = SceneObject::Create("plain");
    // Without the flag nothing is added, so the object stays as it was.
    EXPECT_EQ(Wrap().GetSkeletonComponent(plain), nullptr);
    EXPECT_EQ(plain->GetComponent<skeleton::SkeletonComponent>(), nullptr);
    auto* authored = SceneObject::Create("authored");
    // The false argument makes a skeleton without an animation state, which is what selects the
    // graphic material below.
    authored->AddComponent<skeleton::WorldSkeleton>(worldSkeleton->skeletonDataAsset, false);
    auto still = Wrap().GetSkeletonComponent(authored);
    ASSERT_TRUE(still);
    EXPECT_EQ(still->material()->shader()->name(), "Spine/SkeletonGraphicFlip");
    EXPECT_EQ(Wrap().GetSkeletonComponent(nullptr, false), nullptr);
}

TEST_F(WrapWorld, DropEntryClearsTheDataAssetAndEmptiesTheEntry) {
    auto* o = SceneObject::Create("hero");
    auto entry = Wrap().GetSkeletonComponent(o, false);
    auto* component = o->GetComponent<skeleton::WorldSkeleton>();
    ASSERT_TRUE(component->skeletonDataAsset->IsLoaded());
    Wrap().DropEntry(o);
    EXPECT_FALSE(component->skeletonDataAsset->IsLoaded());
    EXPECT_EQ(entry->component(), nullptr);
    // The caller may still hold an entry after it was dropped, so its methods answer with 0, an
    // empty string or null instead of reaching for the component.
    EXPECT_EQ(entry->PlayAnimation("idle", true, 1, 1), 0);
    EXPECT_EQ(entry->GetEntrySkinName(), "");
    EXPECT_EQ(entry->GetBone("head"), nullptr);
    EXPECT_EQ(Wrap().entryCount(), 0u);
    // The component stays; a new entry wraps it again.
    EXPECT_EQ(Wrap().GetSkeletonComponent(o)->component(), component);
}

// The first list names the slots to handle and the second those that get a part; {0} in the
// pattern stands for the slot's name, so hat with boy_{0} loads SpineAssets/SkinPart/boy_hat.png.
// The skeleton has no nose slot: it is skipped, and head after it is still handled.
TEST_F(WrapWorld, DressingPacksPartImagesAndMakesOneCopyPerSlotAndPath) {
    auto entry = Character();
    skeleton::Skeleton& s = SkeletonOf(entry);
    const auto base = s.FindSlot("hat")->attachment();
    engine::LogCapture log;
    entry->SetSkeletonSkin("hat|hair|body|nose|head", "hat|hair|head", "boy_{0}", "ignored");

    skeleton::Slot* hat = s.FindSlot("hat");
    ASSERT_TRUE(hat->attachment());
    EXPECT_NE(hat->attachment(), base);
    EXPECT_EQ(hat->attachment()->region()->name, "SpineAssets/SkinPart/boy_hat.png");
    EXPECT_EQ(hat->attachment()->name(), "hat");
    // The copy is also written into the default skin under the slot's set-up name, so a return to
    // the set-up pose finds the new part and not the old one.
    EXPECT_EQ(hat->data().attachmentName, "hat");
    EXPECT_EQ(s.data().defaultSkin->GetAttachment(hat->index(), "hat"), hat->attachment());
    // The base's size is kept.
    EXPECT_FLOAT_EQ(static_cast<const skeleton::RegionAttachment&>(*hat->attachment()).width, 0.12f);
    EXPECT_EQ(s.FindSlot("hair")->attachment()->region()->name, "SpineAssets/SkinPart/boy_hair.png");
    // Not in the list: emptied; no image: left as it was (the atlas says why).
    EXPECT_EQ(s.FindSlot("body")->attachment(), nullptr);
    // The set-up name is emptied along with the slot, or the set-up pose would bring the body
    // back.
    EXPECT_EQ(s.FindSlot("body")->data().attachmentName, "");
    EXPECT_EQ(s.FindSlot("head")->attachment()->region()->name, "head");
    EXPECT_TRUE(log.Contains("[Packer] SpineAssets/SkinPart/boy_head.png not found"));

    // Both images went into the one runtime atlas the service added.
    ASSERT_EQ(Wrap().baseAtlas().size(), 2u);
    // Index 0 is the default atlas, so the first runtime atlas is at 1.
    auto runtime = std::dynamic_pointer_cast<BXSpineAtlasAsset>(Wrap().baseAtlas()[1]);
    ASSERT_TRUE(runtime);
    EXPECT_EQ(runtime->page()->regionCount(), 2u);
    EXPECT_EQ(hat->attachment()->page(), runtime->page());

    // Again with the same path: the same copy; the image is not loaded again.
    const auto first = hat->attachment();
    // The count is taken before the repeat, to show that the second dressing adds no copy.
    const size_t copies = entry->cachedAttachmentCount();
    entry->SetSkeletonSkin("hat", "hat", "boy_{0}", "");
    EXPECT_EQ(hat->attachment(), first);
    EXPECT_EQ(entry->cachedAttachmentCount(), copies);
    EXPECT_EQ(Loads("SpineAssets/SkinPart/boy_hat.png"), 1);
    // Another slot with the same image gets a copy of its own base.
    entry->SetSkeletonSkin("hair", "hair", "boy_hat", "");
    // Copies are cached by slot and path together. A pattern without {0} is used as it stands, so
    // hair gets a new copy made from its own base while the packed region is shared.
    EXPECT_NE(s.FindSlot("hair")->attachment(), first);
    EXPECT_EQ(s.FindSlot("hair")->attachment()->region(), first->region());
}

TEST_F(WrapWorld, MakeAtlasReusesRegionsAndGrowsANewListWhenPagesAreFull) {
    // Created before the first MakeAtlas call, so that its data lists the default atlas alone.
    auto early = Character("early");
    auto r1 = Wrap().MakeAtlas("SpineAssets/SkinPart/boy_hat.png");
    ASSERT_TRUE(r1);
    // A path that is already packed returns its region and takes no new space.
    EXPECT_EQ(Wrap().MakeAtlas("SpineAssets/SkinPart/boy_hat.png"), r1);
    EXPECT_EQ(Wrap().baseAtlas().size(), 2u);

    // This image needs a whole page, and the first runtime page already holds boy_hat, so a third
    // atlas has to be added.
    AddTexture("SpineAssets/SkinPart/huge.png", 2048, 2048, {1, 2, 3, 255});
    auto huge = Wrap().MakeAtlas("SpineAssets/SkinPart/huge.png");
    ASSERT_TRUE(huge);
    EXPECT_EQ(Wrap().baseAtlas().size(), 3u);
    // Earlier pages are tried before the list grows: the newest page is full, but the first
    // runtime page still has room.
    EXPECT_EQ(Wrap().MakeAtlas("SpineAssets/SkinPart/girl_hat.png")->page.lock(), r1->page.lock());
    EXPECT_EQ(Wrap().MakeAtlas("SpineAssets/SkinPart/missing.png"), nullptr);
    EXPECT_EQ(Wrap().baseAtlas().size(), 3u);  // no empty atlas for an image that is not there

    // Data made before the growth lists the atlases that existed then.
    EXPECT_EQ(early->component()->skeletonDataAsset->atlasAssets().size(), 1u);
    auto late = Character("late");
    EXPECT_EQ(late->component()->skeletonDataAsset->atlasAssets().size(), 3u);
    // Clear reaches the atlases listed in this entry's data. That is why the late character is
    // used here: the early one does not list the two runtime atlases.
    late->Clear();
    EXPECT_FALSE(Wrap().baseAtlas()[1]->IsLoaded());
    EXPECT_FALSE(Wrap().baseAtlas()[2]->IsLoaded());
    EXPECT_TRUE(Wrap().baseAtlas()[0]->IsLoaded());  // the default atlas is not a runtime one
}

TEST_F(WrapWorld, ClearingDropsCopiesOfReleasedPagesAndTheNextDressingPacksAgain) {
    auto dressed = Character("dressed");
    dressed->SetSkeletonSkin("hat", "hat", "boy_{0}", "");
    // Holding the attachment lets the test see below that its page is gone, even though the
    // attachment itself survives.
    const auto first = SkeletonOf(dressed).FindSlot("hat")->attachment();
    ASSERT_TRUE(first->page());
    // The atlas was made after this character's data: a newer character clears it.
    auto newer = Character("newer");
    Wrap().ClearAllCache();
    EXPECT_EQ(Wrap().entryCount(), 0u);
    EXPECT_EQ(first->page(), nullptr);
    EXPECT_EQ(newer->cachedAttachmentCount(), 0u);

    // The older entry kept its copy; dressing again finds its page gone and makes one
    // on the packed-again image.
    auto again = Wrap().GetSkeletonComponent(dressed->component()->sceneObject());
    again->SetSkeletonSkin("hat", "hat", "boy_{0}", "");
    const auto second = SkeletonOf(again).FindSlot("hat")->attachment();
    EXPECT_NE(second, first);
    // Comparing pointers is not enough: a copy taken from the cache without a look at its page
    // would have none here.
    EXPECT_TRUE(second->page());
    // The path was loaded once for each packing, the second time because the cleared atlas no
    // longer knew its region.
    EXPECT_EQ(Loads("SpineAssets/SkinPart/boy_hat.png"), 2);
}

TEST_F(WrapWorld, AttachSkinUsesStandAloneTexturesWithoutTheCache) {
    auto entry = Character();
    skeleton::Skeleton& s = SkeletonOf(entry);
    // Taken before the call, to show that AttachSkin changes the slot but not the default skin,
    // unlike SetSkeletonSkin.
    const auto defaultHat = s.data().defaultSkin->GetAttachment(s.FindSlot("hat")->index(), "hat");
    entry->AttachSkin("hat|hair|body|nose", "hat|hair", "girl_{0}", "");
    skeleton::Slot* hat = s.FindSlot("hat");
    ASSERT_TRUE(hat->attachment());
    const auto page = hat->attachment()->page();
    ASSERT_TRUE(page);
    // The width is that of the image itself, 22, and not of a 2048 page: the part is drawn from
    // its own texture.
    EXPECT_EQ(page->rendererObject->mainTexture()->width(), 22);
    EXPECT_EQ(page->rendererObject->shader(), entry->material()->shader());
    // The part needs a material of its own because its main texture differs; setting that texture
    // on the entry's material would change what the other parts draw.
    EXPECT_NE(page->rendererObject, entry->material());
    EXPECT_EQ(s.data().defaultSkin->GetAttachment(hat->index(), "hat"), defaultHat);  // unchanged
    EXPECT_EQ(s.FindSlot("hair")->attachment()->name(), "hair");                      // no girl_hair image: skipped
    // 2 is the index of the hair slot.
    EXPECT_EQ(s.FindSlot("hair")->attachment(), s.data().defaultSkin->GetAttachment(2, "hair"));
    EXPECT_EQ(s.FindSlot("body")->attachment(), nullptr);
    EXPECT_EQ(entry->cachedAttachmentCount(), 0u);
    const auto first = hat->attachment();
    entry->AttachSkin("hat", "hat", "girl_{0}", "");
    // Nothing is cached on this path, so the same call makes a fresh copy.
    EXPECT_NE(hat->attachment(), first);
    EXPECT_EQ(Wrap().baseAtlas().size(), 1u);  // no runtime atlas involved
}

TEST_F(WrapWorld, ClearSlotClearAllSlotAndTheSetupPose) {
    auto entry = Character();
    skeleton::Skeleton& s = SkeletonOf(entry);
    // The unknown nose is passed over and hair after it is still cleared.
    entry->ClearSlot("hat|nose|hair");
    EXPECT_EQ(s.FindSlot("hat")->attachment(), nullptr);
    EXPECT_EQ(s.FindSlot("hair")->data().attachmentName, "");
    EXPECT_NE(s.FindSlot("head")->attachment(), nullptr);
    entry->ClearAllSlot();
    for (const auto& slot : s.slots()) EXPECT_EQ(slot->attachment(), nullptr);
    // PerViewSkin fills a slot by looking up its set-up name, so the name is written back first.
    s.FindSlot("head")->data().attachmentName = "head";
    entry->PerViewSkin();
    EXPECT_EQ(s.FindSlot("head")->attachment()->name(), "head");
    entry->SetEntrySkin("b");
    EXPECT_EQ(entry->GetEntrySkinName(), "b");
    // Both skins name the attachment head, so the region is what shows that skin b is in use.
    EXPECT_EQ(s.FindSlot("head")->attachment()->region()->name, "head_b");
}

TEST_F(WrapWorld, PlayAnimationFollowsTheAnimationTable) {
    auto entry = Character();
    skeleton::Skeleton& s = SkeletonOf(entry);
    auto* state = entry->component()->animationState();
    // The last two arguments are the skeleton's x and y scale, and the result is the animation's
    // duration in seconds.
    EXPECT_FLOAT_EQ(entry->PlayAnimation("idle", false, -1, 1), 2);
    EXPECT_FLOAT_EQ(s.scaleX, -1);
    auto idle = state->GetCurrent(0);
    // idle lasts 2 s, so after 0.5 s it is still running.
    engine_.Step(0.5f);
    // The same animation running and not complete: 0, not restarted, scales applied.
    EXPECT_FLOAT_EQ(entry->PlayAnimation("idle", false, 1, -1), 0);
    // The same track entry proves that the animation was not restarted.
    EXPECT_EQ(state->GetCurrent(0), idle);
    EXPECT_FLOAT_EQ(s.scaleX, 1);
    EXPECT_FLOAT_EQ(s.scaleY, -1);
    // The face follows scaleX, which is 1 here while scaleY is -1.
    EXPECT_FLOAT_EQ(entry->GetFaceID(), 1);
    // Another animation restarts the track; so does the same one once complete.
    EXPECT_FLOAT_EQ(entry->PlayAnimationOnTrack("walk", true, 0, 1, 1), 1);
    EXPECT_EQ(state->GetCurrent(0)->animation().name(), "walk");
    // walk lasts 1 s, so after 1.1 s it counts as complete even though it loops.
    engine_.Step(1.1f);
    EXPECT_FLOAT_EQ(entry->PlayAnimation("walk", false, 1, 1), 1);
    // The loop flag has changed from true to false, so this is a new track entry and not the one
    // that was running.
    EXPECT_FALSE(state->GetCurrent(0)->loop);
    // A missing name: the empty animation with a mix of 0.1 s, and 0.
    EXPECT_FLOAT_EQ(entry->PlayAnimationOnTrack("fly", true, 1, 1, 1), 0);
    // The third argument was the track, so the empty animation sits on track 1 and track 0 is left
    // alone.
    ASSERT_TRUE(state->GetCurrent(1));
    EXPECT_EQ(state->GetCurrent(1)->animation().name(), "<empty>");
    EXPECT_FLOAT_EQ(state->GetCurrent(1)->mixDuration, 0.1f);

    // Without an animation state: the duration, nothing plays.
    auto* still = SceneObject::Create("still");
    // It uses the hero's data asset, so the durations are known: 2 s for idle, and 0 for fly,
    // which does not exist.
    still->AddComponent<skeleton::WorldSkeleton>(entry->component()->skeletonDataAsset, false);
    auto stillEntry = Wrap().GetSkeletonComponent(still);
    EXPECT_FLOAT_EQ(stillEntry->PlayAnimation("idle", true, 1, 1), 2);
    EXPECT_FLOAT_EQ(stillEntry->PlayAnimation("fly", true, 1, 1), 0);
    EXPECT_FLOAT_EQ(stillEntry->PlayTrackAnimation("idle", true, 10, 4, 0, 0.25f), 2);
    EXPECT_FLOAT_EQ(stillEntry->AtStartPlayAnimation("idle", 0), 2);
}

TEST_F(WrapWorld, PlayTrackAnimationStretchesTheAnimationAndLerpsItsStart) {
    auto entry = Character();
    auto* state = entry->component()->animationState();
    EXPECT_FLOAT_EQ(entry->PlayTrackAnimation("idle", false, 10, 4, 0, 0.25f), 2);
    auto e = state->GetCurrent(0);
    ASSERT_TRUE(e);
    // The speed is the duration over the total time, 2 / 10 = 0.2.
    EXPECT_FLOAT_EQ(e->timeScale, 0.2f);
    EXPECT_FLOAT_EQ(e->animationStart, 0.3f);  // the first step runs at once
    std::vector<float> starts;
    // The start moves by one share per engine step, whatever the length of the step; the 0.02 s
    // plays no part in the numbers.
    for (int i = 0; i < 4; ++i) {
        engine_.Step(0.02f);
        starts.push_back(e->animationStart);
    }
    EXPECT_NEAR(starts[0], 0.6f, 1e-5);
    EXPECT_NEAR(starts[1], 0.9f, 1e-5);
    EXPECT_NEAR(starts[2], 1.2f, 1e-5);
    // Once the full 1.2 is reached, a further step does not go past it.
    EXPECT_NEAR(starts[3], 1.2f, 1e-5);

    // A step of 0 or less sets the start at once; a total time of 0 is refused.
    EXPECT_FLOAT_EQ(entry->PlayTrackAnimation("walk", true, 4, 1, 1, 0), 1);
    // walk lasts 1 s, so its start is (4 - 1) / 4 x 1 = 0.75.
    EXPECT_FLOAT_EQ(state->GetCurrent(1)->animationStart, 0.75f);
    engine::LogCapture log;
    EXPECT_FLOAT_EQ(entry->PlayTrackAnimation("walk", true, 0, 1, 2, 0.5f), 0);
    // The total time is a divisor, so 0 is refused before anything is put on track 2.
    EXPECT_EQ(state->GetCurrent(2), nullptr);
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_FLOAT_EQ(entry->PlayTrackAnimation("fly", true, 10, 4, 0, 0.25f), 0);
}

TEST_F(WrapWorld, AnimationStartsAtRandomAndOnRequest) {
    // A fixed seed makes the draws repeat from run to run; the checks use the range 0 to 2, the
    // length of idle, and not exact values.
    engine::Random::InitState(7);
    auto entry = Character();
    auto* state = entry->component()->animationState();
    EXPECT_FLOAT_EQ(entry->AtStartPlayAnimation("fly", 0), 0);
    entry->PlayAnimation("idle", true, 1, 1);
    const float r = entry->AtStartPlayAnimation("idle", 0);
    EXPECT_GE(r, 0);
    EXPECT_LE(r, 2);
    EXPECT_FLOAT_EQ(state->GetCurrent(0)->animationStart, r);
    // No entry on track 3: a start is drawn and given to nobody.
    EXPECT_LE(entry->AtStartPlayAnimation("idle", 3), 2);
    EXPECT_EQ(state->GetCurrent(3), nullptr);
    // The draw made for the empty track 3 must not change the start on track 0.
    EXPECT_FLOAT_EQ(state->GetCurrent(0)->animationStart, r);
    // A start of 0.5 is applied as given, while -1 leaves the choice to the draw, and the method
    // then returns the start it applied.
    const float random = entry->SetAnimationStart("idle", 0.5f);
    EXPECT_FLOAT_EQ(state->GetCurrent(0)->animationStart, 0.5f);
    EXPECT_GE(random, 0);
    const float used = entry->SetAnimationStart("idle", -1);
    EXPECT_FLOAT_EQ(state->GetCurrent(0)->animationStart, used);
    EXPECT_EQ(state->GetCurrent(0)->animation().name(), "idle");  // still playing: not mixed out
    EXPECT_FLOAT_EQ(entry->SetAnimationStart("fly", 1), 0);
}

TEST_F(WrapWorld, RandomAnimationNamesMatchTheFilter) {
    engine::Random::InitState(3);
    auto entry = Character();
    std::set<std::string> seen;
    // The filter matches part of a name: i occurs in idle and blink but not in walk. Fifty draws
    // with a fixed seed are enough to see both names.
    for (int i = 0; i < 50; ++i) seen.insert(entry->GetRandomAnimationName("i"));
    EXPECT_EQ(seen, (std::set<std::string>{"idle", "blink"}));
    EXPECT_EQ(entry->GetRandomAnimationName("walk"), "walk");
    // With no match the answer is an empty string.
    EXPECT_EQ(entry->GetRandomAnimationName("zzz"), "");
    seen.clear();
    // An empty filter matches every name, which gives the three animations of this skeleton.
    for (int i = 0; i < 50; ++i) seen.insert(entry->GetRandomAnimationName(""));
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(WrapWorld, RemoveFromBoneTakesOutOnlyTheBonesAddedForThatObject) {
    auto hero = Character("hero");
    auto pet = Character("pet");
    auto bag = Character("bag");
    auto body = hero->GetBone("body");
    ASSERT_TRUE(body);
    // A copy of the bone's own two children, taken before anything is added, to compare contents
    // and order at the end.
    const auto own = body->children;
    ASSERT_EQ(own.size(), 2u);
    hero->AddToBone(pet->component(), "body");
    hero->AddToBone(bag->component(), "body");
    // Each character has 6 bones and all of them are hung under body, so two guests make 2 + 12 =
    // 14 children.
    EXPECT_EQ(body->children.size(), 2u + 2 * 6);
    hero->RemoveFromBone(pet->component(), "body");
    EXPECT_EQ(body->children.size(), 2u + 6);
    // The bone's own children must stay in front and in their old order.
    EXPECT_EQ(std::vector(body->children.begin(), body->children.begin() + 2), own);
    hero->RemoveFromBone(pet->component(), "body");  // nothing more of it
    EXPECT_EQ(body->children.size(), 2u + 6);
    // The object is destroyed while its bones still hang on the hero, so it can no longer be
    // passed in; null then stands for bones whose object is gone.
    engine::DestroyImmediate(bag->component()->sceneObject());
    hero->RemoveFromBone(nullptr, "body");  // a gone object's bones
    EXPECT_EQ(body->children, own);
    // An unknown bone name is ignored, and no bone of that name is created.
    hero->AddToBone(pet->component(), "wing");
    EXPECT_EQ(hero->GetBone("wing"), nullptr);
}

TEST_F(WrapWorld, TheIkMixTheSortingAndTheAlpha) {
    auto entry = Character();
    EXPECT_FLOAT_EQ(entry->GetRotateMix(), 0.5f);
    // The value is written to the skeleton's first IK constraint, the one GetRotateMix reads.
    entry->SetBoneRotation(0.25f);
    EXPECT_FLOAT_EQ(entry->GetRotateMix(), 0.25f);
    EXPECT_FLOAT_EQ(SkeletonOf(entry).ikConstraints()[0].mix, 0.25f);

    // The cast holds because Character() adds a world skeleton unless told otherwise.
    auto* world = static_cast<skeleton::WorldSkeleton*>(entry->component());
    // SetRenderQueue sets a fixed layer name along with the order; SetOrder lets the caller choose
    // both.
    entry->SetRenderQueue(7);
    EXPECT_EQ(world->meshRenderer()->sortingLayerName, "SortableLayer");
    EXPECT_EQ(world->meshRenderer()->sortingOrder, 7);
    entry->SetOrder("Front", 3);
    EXPECT_EQ(world->meshRenderer()->sortingLayerName, "Front");
    EXPECT_EQ(world->meshRenderer()->sortingOrder, 3);

    Wrap().SetAlpha(world->sceneObject(), 0.5f);
    EXPECT_FLOAT_EQ(SkeletonOf(entry).color.a, 0.5f);
    auto ui = Character("ui", true);
    Wrap().SetAlpha(ui->component()->sceneObject(), 0.5f);  // not a world skeleton
    // A UI skeleton is left alone, so its alpha stays 1.
    EXPECT_FLOAT_EQ(SkeletonOf(ui).color.a, 1);
    ui->SetRenderQueue(1);  // nothing for a UI skeleton
}

TEST_F(WrapWorld, SlotColoursFromOneHexColourAndStopAtAnUnknownSlot) {
    auto entry = Character();
    skeleton::Skeleton& s = SkeletonOf(entry);
    // Both slots take the first colour, #FF8000; the second one is not used. The alpha comes from
    // its own string.
    entry->SetSlotsColor("hair|hat", "#FF8000|#000000", "0.5");
    for (const char* name : {"hair", "hat"}) {
        const engine::Color c = s.FindSlot(name)->color;
        EXPECT_FLOAT_EQ(c.r, 1) << name;
        // Hex 80 is 128, hence 128 / 255.
        EXPECT_FLOAT_EQ(c.g, 128 / 255.0f) << name;
        EXPECT_FLOAT_EQ(c.b, 0) << name;
        EXPECT_FLOAT_EQ(c.a, 0.5f) << name;
    }
    // Puts the slots back to white so that the next check can tell a skipped slot from a coloured
    // one.
    s.SetSlotsToSetupPose();
    // Unlike ClearSlot and SetSkeletonSkin, this method stops at an unknown name, so hat after
    // nose keeps its colour.
    entry->SetSlotsColor("hair|nose|hat", "#FF8000", "0.5");
    EXPECT_FLOAT_EQ(s.FindSlot("hair")->color.g, 128 / 255.0f);
    EXPECT_EQ(s.FindSlot("hat")->color, engine::Color::white());

    engine::LogCapture log;
    // A bad hex digit, a colour that is too short and an alpha that is not a number are each
    // refused with one error, before the slot is changed.
    entry->SetSlotsColor("hat", "#GG0000", "0.5");
    entry->SetSlotsColor("hat", "#00", "0.5");
    entry->SetSlotsColor("hat", "#000000", "half");
    EXPECT_EQ(log.Errors().size(), 3u);
    EXPECT_EQ(s.FindSlot("hat")->color, engine::Color::white());
}

TEST_F(WrapWorld, ASnapshotReadsTheSquareAroundTheCentreOnATallScreen) {
    engine::render::Screen::SetResolution(1080, 2400);
    auto* camera = SceneObject::Create("snapshot camera")->AddComponent<engine::Camera>();
    camera->orthographicSize = 1200;  // one pixel per world unit; (0, 0) at the screen's centre
    camera->transform().SetLocalPosition({0, 0, -10});
    camera->SetEnabled(false);  // projects only; the test paints the screen

    // h = 133 * (16/9) / (2400/1080) = 106.4: the square [433.6, 646.4] x [1093.6, 1306.4].
    auto& fb = *engine::render::Screen::framebuffer();
    // y counts from the bottom of the screen while the framebuffer stores its top row first, so
    // row 2400 - 1 - y is written, with 4 bytes per pixel.
    auto paint = [&](int x, int y, std::array<uint8_t, 4> c) {
        std::copy(c.begin(), c.end(), fb.pixels().begin() + long((size_t(2400 - 1 - y) * 1080 + size_t(x)) * 4));
    };
    // The painted area is 240 pixels wide and high, so it covers the whole square and the offsets
    // 0..239 still fit in a byte. Red and green then tell which screen pixel was read.
    for (int y = 1080; y < 1320; ++y)
        for (int x = 420; x < 660; ++x) paint(x, y, {uint8_t(x - 420), uint8_t(y - 1080), 7, 255});

    auto entry = Character();
    std::string base64;
    // The callback runs during the next step and writes to base64 by reference, so the string has
    // to live until then.
    entry->OnCutImage(camera, 1, {0, 0, 0}, [&](const std::string& b) { base64 = b; });
    EXPECT_TRUE(base64.empty());  // at the end of the frame
    engine_.Step(0.02f);
    ASSERT_FALSE(base64.empty());
    auto png = BX::Util::Base64::Decode(base64);
    ASSERT_TRUE(png);
    engine::Texture2D picture("picture", 1, 1);
    ASSERT_TRUE(picture.LoadImage(*png));
    // The side is 2 x 106.4 = 212.8, cut down to 212, and the corner (433.6, 1093.6) is cut down
    // to (433, 1093).
    EXPECT_EQ(picture.width(), 212);
    EXPECT_EQ(picture.height(), 212);
    // The first and last pixels and one between them are enough to catch a shifted, scaled or
    // flipped picture.
    for (int y : {0, 100, 211})
        for (int x : {0, 57, 211}) {
            const engine::Color c = picture.GetPixel(x, y);
            // Picture x 0 is screen x 433, painted with 433 - 420 = 13, and x 211 gives 224. Rows
            // count from the bottom in the same way.
            EXPECT_EQ(int(std::lround(c.r * 255)), 433 + x - 420) << x << "," << y;
            EXPECT_EQ(int(std::lround(c.g * 255)), 1093 + y - 1080) << x << "," << y;
            EXPECT_EQ(int(std::lround(c.b * 255)), 7);
        }

    // Without a camera: nothing, logged once.
    engine::LogCapture log;
    // The callback must not run at all here, not even with an empty string.
    entry->OnCutImage(nullptr, 1, {}, [&](const std::string&) { FAIL(); });
    EXPECT_EQ(log.Errors().size(), 1u);
}
