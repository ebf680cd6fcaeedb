// Skeletons: bones placed in the skeleton's space (mirrored by its scale), skins and the
// setup pose, and IK constraints with their mix.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/skeleton/Skeleton.h"
#include "tests/platform/skeleton/SkeletonFixture.h"

using namespace skeleton;

namespace {

class SkeletonWorld : public ::testing::Test {
protected:
    void SetUp() override {
        data_ = files_.DataAsset(1)->GetSkeletonData();
        ASSERT_TRUE(data_);
        // The IK chain would turn the arm; most tests look at the plain pose.
        data_->ikConstraints[0].mix = 0;
    }
    skeletontest::HeroFiles files_;
    std::shared_ptr<SkeletonData> data_;
};

}  // namespace

TEST_F(SkeletonWorld, BonesArePlacedThroughTheirParentsAndMirroredByTheSkeletonScale) {
    Skeleton s(data_);
    auto hand = s.FindBone("hand");
    ASSERT_TRUE(hand);
    EXPECT_FLOAT_EQ(hand->worldX, 15);  // arm at (5, 25), hand 10 along it
    EXPECT_FLOAT_EQ(hand->worldY, 25);

    s.FindBone("arm")->rotation = 90;
    s.UpdateWorldTransform();
    EXPECT_NEAR(hand->worldX, 5, 1e-4);
    EXPECT_NEAR(hand->worldY, 35, 1e-4);
    EXPECT_NEAR(hand->WorldRotationX(), 90, 1e-3);

    s.scaleX = -1;
    s.UpdateWorldTransform();
    EXPECT_NEAR(hand->worldX, -5, 1e-4);
    EXPECT_NEAR(hand->worldY, 35, 1e-4);

    // Child lists: what the skeleton reports.
    EXPECT_EQ(s.FindBone("body")->children.size(), 2u);
    EXPECT_EQ(hand->parent(), s.FindBone("arm"));
    EXPECT_EQ(s.FindBone("nose"), nullptr);
}

TEST_F(SkeletonWorld, SkinsReplaceTheAttachmentsTheyHaveAndTheDefaultSkinFillsIn) {
    Skeleton s(data_);
    Slot* head = s.FindSlot("head");
    Slot* hand = s.FindSlot("hand");
    ASSERT_TRUE(head && hand);
    EXPECT_EQ(s.skin(), nullptr);
    EXPECT_EQ(head->attachment()->region()->name, "head");

    EXPECT_TRUE(s.SetSkin("b"));
    EXPECT_EQ(s.skin()->name(), "b");
    EXPECT_EQ(head->attachment()->region()->name, "head_b");
    EXPECT_EQ(hand->attachment()->region()->name, "hand_b");
    EXPECT_EQ(s.FindSlot("hat")->attachment()->name(), "hat");  // only in the default skin
    EXPECT_EQ(s.GetAttachment(3, "hat"), data_->defaultSkin->GetAttachment(3, "hat"));

    // A skin without those attachments leaves what shows.
    EXPECT_TRUE(s.SetSkin("empty"));
    EXPECT_EQ(head->attachment()->region()->name, "head_b");
    s.SetSlotsToSetupPose();
    EXPECT_EQ(head->attachment()->region()->name, "head");

    EXPECT_FALSE(s.SetSkin("missing"));
    EXPECT_EQ(s.skin()->name(), "empty");

    // The setup attachment follows the slot data's name, which code may change.
    head->data().attachmentName.clear();
    head->color = {1, 0, 0, 1};
    head->SetToSetupPose();
    EXPECT_EQ(head->attachment(), nullptr);
    EXPECT_EQ(head->color, engine::Color::white());
}

TEST_F(SkeletonWorld, RegionAttachmentsFollowTheirBoneAndCopiesShowAnotherRegion) {
    Skeleton s(data_);
    Slot& body = *s.FindSlot("body");
    const auto& region = static_cast<const RegionAttachment&>(*body.attachment());
    float v[8];
    region.ComputeWorldVertices(body.bone(), v);
    // Body bone at (0, 10); the 10 x 20 rectangle centred 10 above it.
    EXPECT_FLOAT_EQ(v[0], -5);
    EXPECT_FLOAT_EQ(v[1], 10);
    EXPECT_FLOAT_EQ(v[4], 5);
    EXPECT_FLOAT_EQ(v[5], 30);

    auto other = std::make_shared<AtlasRegion>();
    other->name = "SkinPart/x.png";
    other->width = 100;
    other->height = 40;
    other->u = 0.25f;
    other->v = 1;
    other->u2 = 0.5f;
    other->v2 = 0.5f;
    auto kept = std::static_pointer_cast<RegionAttachment>(region.CopyOntoRegion(other, true, true, 0.01f));
    EXPECT_EQ(kept->name(), "body");
    EXPECT_EQ(kept->path, "SkinPart/x.png");
    EXPECT_EQ(kept->region(), other);
    EXPECT_FLOAT_EQ(kept->width, 10);
    EXPECT_EQ(kept->offset, region.offset);
    EXPECT_FLOAT_EQ(kept->uvs[0], 0.25f);  // bottom left
    EXPECT_FLOAT_EQ(kept->uvs[1], 0.5f);
    auto resized = std::static_pointer_cast<RegionAttachment>(region.CopyOntoRegion(other, true, false, 0.01f));
    EXPECT_FLOAT_EQ(resized->width, 1);
    EXPECT_FLOAT_EQ(resized->height, 0.4f);

    auto mesh = std::static_pointer_cast<MeshAttachment>(s.FindSlot("hand")->attachment());
    auto linked = std::static_pointer_cast<MeshAttachment>(mesh->CopyOntoRegion(other, true, true, 0.01f));
    EXPECT_EQ(linked->parentMesh, mesh);
    EXPECT_EQ(linked->geometry, mesh->geometry);
    EXPECT_FLOAT_EQ(linked->uvs[4], 0.5f);  // vertex (1, 1) of the image: the region's top right
    EXPECT_FLOAT_EQ(linked->uvs[5], 1);
    auto copied = std::static_pointer_cast<MeshAttachment>(mesh->CopyOntoRegion(other, false, true, 0.01f));
    EXPECT_EQ(copied->parentMesh, nullptr);
    EXPECT_NE(copied->geometry, mesh->geometry);
    // A linked mesh of a linked mesh links to the geometry's owner.
    EXPECT_EQ(std::static_pointer_cast<MeshAttachment>(linked->CopyOntoRegion(other, true, true, 1))->parentMesh, mesh);
}

TEST_F(SkeletonWorld, TheIkMixBlendsBetweenThePoseAndTheReach) {
    Skeleton s(data_);
    auto hand = s.FindBone("hand");
    auto target = s.FindBone("target");
    ASSERT_EQ(s.ikConstraints().size(), 1u);
    IkConstraint& ik = s.ikConstraints()[0];

    // Fully on: the chain of 10 and 5 reaches a target 12 away.
    target->x = 5 + 12;
    target->y = 25;
    ik.mix = 1;
    s.UpdateWorldTransform();
    const float tipX = hand->worldX + hand->a * 5, tipY = hand->worldY + hand->c * 5;
    EXPECT_NEAR(tipX, 17, 1e-3);
    EXPECT_NEAR(tipY, 25, 1e-3);
    // The pose itself is not changed, only what is shown.
    EXPECT_FLOAT_EQ(s.FindBone("arm")->rotation, 0);

    // One-bone turn, half mixed: a target straight above the hand's base turns it 45 deg.
    auto& chain = const_cast<IkConstraintData&>(*ik.data);
    chain.bones = {chain.bones[1]};
    target->x = 15;
    target->y = 40;
    ik.mix = 0.5f;
    s.UpdateWorldTransform();
    EXPECT_NEAR(hand->WorldRotationX(), 45, 1e-3);
    ik.mix = 0;
    s.UpdateWorldTransform();
    EXPECT_NEAR(hand->WorldRotationX(), 0, 1e-3);

    // The setup pose brings the data's mix back.
    s.SetBonesToSetupPose();
    EXPECT_FLOAT_EQ(ik.mix, 0);
}
