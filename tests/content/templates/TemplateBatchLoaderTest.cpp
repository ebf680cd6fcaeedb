#include "content/templates/TemplateBatchLoader.h"

#include <gtest/gtest.h>

#include "tests/content/pools/PoolFixture.h"

using BX::Template::TemplateBatchLoader;
using engine::SceneObject;

namespace {

constexpr const char* kSpark = "FX/Spark.template";

class TemplateBatchLoaderTest : public bxtest::PoolWorld {
protected:
    void SetUp() override {
        PoolWorld::SetUp();
        AddTemplate(kSpark, R"({"name": "Spark", "position": [0, 7, 0]})");
    }
    TemplateBatchLoader* Loader(int count, float range = 2) {
        SceneObject* o = SceneObject::Create("Fountain");
        o->SetActive(false);
        auto* b = o->AddComponent<TemplateBatchLoader>();
        b->folder = "FX";
        b->templateName = "Spark.template";
        b->count = count;
        b->range = range;
        o->SetActive(true);  // enabled now
        return b;
    }
    static size_t Children(TemplateBatchLoader* b) { return b->transform().childCount(); }
};

}  // namespace

TEST_F(TemplateBatchLoaderTest, BatchesScatterAndGoBackAfterTwoSecondsOfScaledTime) {
    TemplateBatchLoader* b = Loader(3, 2);
    EXPECT_EQ(Children(b), 0u) << "the first batch comes at the next routine pass";
    Frames(1, 0.25f);
    ASSERT_EQ(Children(b), 3u);
    for (engine::Transform* child : b->transform().children()) {
        const engine::Vector3 p = child->localPosition();
        EXPECT_EQ(p.y, 0);
        EXPECT_LE(p.x * p.x + p.z * p.z, 4.0f + 1e-4f);
    }
    Frames(7, 0.25f);  // 1.75 s after the batch
    EXPECT_EQ(Children(b), 3u);
    Frames(1, 0.25f);  // 2.0 s
    EXPECT_EQ(Children(b), 0u);
    EXPECT_EQ(b->pendingReturns(), 0u);
    auto pool = BX::PoolManager::Instance()->InitPool(kSpark, 0, true, BX::Pool::PoolInflateType::INCREMENT,
                                                      BX::Pool::PoolRecycleType::ACTIVE);
    EXPECT_EQ(pool->GetDetail(BX::Pool::PoolDetailType::Inactive), 3);
    // The next batch is due 5 s after the calls were scheduled, from the same instances.
    Frames(10, 0.25f);  // t = 4.75 s
    EXPECT_EQ(Children(b), 0u);
    Frames(1, 0.25f);
    EXPECT_EQ(Children(b), 3u);
    EXPECT_EQ(pool->GetDetail(BX::Pool::PoolDetailType::All), 3);
    // Scaled time: at half speed the return takes 16 frames of 0.25 s.
    engine::Time::SetTimeScale(0.5f);
    Frames(15, 0.25f);
    EXPECT_EQ(Children(b), 3u);
    Frames(1, 0.25f);
    EXPECT_EQ(Children(b), 0u);
    engine::Time::SetTimeScale(1);
}

TEST_F(TemplateBatchLoaderTest, EnablingHandsChildrenBackAndDestroysStrangers) {
    TemplateBatchLoader* b = Loader(2);
    Frames(1);
    ASSERT_EQ(Children(b), 2u);
    engine::Handle<SceneObject> stranger = SceneObject::Create("Stranger", b->sceneObject());
    b->sceneObject()->SetActive(false);
    b->sceneObject()->SetActive(true);
    Frames(1);
    EXPECT_EQ(stranger, nullptr) << "no pool lent it";
    EXPECT_EQ(Children(b), 2u) << "the two went back, and a new batch came";
}

namespace {

bool InItsPool(SceneObject* o) { return o->transform().parent() && o->transform().parent()->sceneObject()->name() == kSpark; }

}  // namespace

// Disabling stops the batches, not the returns: an instance still goes back 2 s after its
// batch (it used to stay out of its pool until the loader was enabled again).
TEST_F(TemplateBatchLoaderTest, AnInstanceGoesBackTwoSecondsAfterItsBatchAlsoWhenTheLoaderWasDisabled) {
    for (const bool deactivateObject : {false, true}) {
        TemplateBatchLoader* b = Loader(1);
        Frames(1, 0.25f);
        ASSERT_EQ(Children(b), 1u);
        SceneObject* spark = b->transform().GetChild(0)->sceneObject();
        Frames(2, 0.25f);
        if (deactivateObject)
            b->sceneObject()->SetActive(false);
        else
            b->SetEnabled(false);
        EXPECT_EQ(b->pendingReturns(), 1u) << deactivateObject;
        Frames(5, 0.25f);  // 1.75 s after the batch
        EXPECT_FALSE(InItsPool(spark)) << deactivateObject;
        Frames(1, 0.25f);  // 2.0 s
        EXPECT_TRUE(InItsPool(spark)) << deactivateObject;
        EXPECT_EQ(b->pendingReturns(), 0u);
        Frames(40, 0.25f);
        EXPECT_EQ(Children(b), 0u) << "no batches while disabled";
        engine::DestroyImmediate(b->sceneObject());
    }
}

// The fault this guards against: a return due from before the loader handed its children
// back would take the instance from whoever was lent it since.
TEST_F(TemplateBatchLoaderTest, StaleReturnsNeverTakeAnObjectFromItsNewUser) {
    TemplateBatchLoader* b = Loader(1);
    Frames(1, 0.25f);
    ASSERT_EQ(Children(b), 1u);
    SceneObject* spark = b->transform().GetChild(0)->sceneObject();
    b->SetEnabled(false);
    b->SetEnabled(true);  // enabled: the spark goes back to its pool at once
    EXPECT_TRUE(InItsPool(spark));
    b->SetEnabled(false);  // no new batch takes it
    SceneObject* user = SceneObject::Create("User");
    SceneObject* again = BX::PoolManager::Instance()->Get(kSpark);
    ASSERT_EQ(again, spark);
    again->transform().SetParent(&user->transform(), false);
    Frames(12, 0.25f);  // well past the old return time
    EXPECT_EQ(spark->transform().parent(), &user->transform());
    auto pool = BX::PoolManager::Instance()->InitPool(kSpark, 0, true, BX::Pool::PoolInflateType::INCREMENT,
                                                      BX::Pool::PoolRecycleType::ACTIVE);
    EXPECT_TRUE(pool->IsUsing(spark->GetInstanceID()));
}

// Handed back by someone else and lent to this loader again by its next batch: the
// instance stays its 2 s for that batch, not until the first batch's return.
TEST_F(TemplateBatchLoaderTest, AnInstanceLentAgainByALaterBatchKeepsThatBatchsTime) {
    TemplateBatchLoader* b = Loader(1);
    b->generateInterval = 1;
    b->SetEnabled(false);
    b->SetEnabled(true);  // batches every second from now
    Frames(1, 0.25f);     // batch 1 at 0.25
    ASSERT_EQ(Children(b), 1u);
    SceneObject* spark = b->transform().GetChild(0)->sceneObject();
    BX::PoolManager::Instance()->Recycle(spark);  // the scripts hand it back early
    Frames(3, 0.25f);                             // batch 2 at 1.0 lends it again
    ASSERT_EQ(Children(b), 1u);
    ASSERT_EQ(b->transform().GetChild(0)->sceneObject(), spark);
    b->SetEnabled(false);  // no more batches
    Frames(5, 0.25f);      // 2.25: batch 1's return is due
    EXPECT_FALSE(InItsPool(spark));
    Frames(2, 0.25f);  // 2.75
    EXPECT_FALSE(InItsPool(spark));
    Frames(1, 0.25f);  // 3.0: batch 2's return
    EXPECT_TRUE(InItsPool(spark));
}

TEST_F(TemplateBatchLoaderTest, NothingForCountZeroOrAMissingTemplate) {
    TemplateBatchLoader* none = Loader(0);
    TemplateBatchLoader* missing = Loader(2);
    missing->templateName = "Nope.template";
    missing->lifeTime = 100;
    for (int i = 0; i < 4; ++i) {
        Frames(45);  // 1.5 s
        EXPECT_EQ(Children(none), 0u);
        EXPECT_EQ(Children(missing), 0u);
    }
    EXPECT_FALSE(BX::PoolManager::Instance()->ContainsPool("FX/Nope.template"));
}
