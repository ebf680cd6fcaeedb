/*
 * Drives the pool manager through whole life cycles in a small engine world: pools are made from
 * templates or live objects, instances are lent and returned, and the idle and lent counts are
 * compared after each step. Time matters in two ways. Frames runs the scheduler, and with it
 * background fills, shrinks and deferred destroys, while Wait moves the clock between frames,
 * which ages pools and uses up the current frame's budget. Tests therefore depend on the order of
 * these calls. The manager is a singleton that comes into being on first use and is destroyed
 * after each test.
 */
#include "content/pools/PoolManager.h"

#include <gtest/gtest.h>

#include "content/pools/PoolTracker.h"
#include "foundation/singleton/SingletonHostObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/RectTransform.h"
#include "tests/content/pools/PoolFixture.h"

using BX::PoolManager;
using BX::Pool::PoolDetailType;
using BX::Pool::PoolInflateType;
using BX::Pool::PoolRecycleType;
using engine::SceneObject;

namespace {

constexpr const char* kChair = "Furniture/Chair.template";

// Idle instances wait in the pool and lent ones are out with callers; together they are the pool's
// total.
int Idle(const PoolManager::PoolRef& p) { return p->GetDetail(PoolDetailType::Inactive); }
int Lent(const PoolManager::PoolRef& p) { return p->GetDetail(PoolDetailType::Active); }

class PoolManagerTest : public bxtest::PoolWorld {
protected:
    PoolManager::PoolRef Chairs(int size, PoolInflateType inflate = PoolInflateType::INCREMENT,
                                PoolRecycleType recycle = PoolRecycleType::ACTIVE, const char* path = kChair) {
        // With true the pool is filled before the call returns, so counts can be read at once;
        // false leaves the filling to a background routine. A path that already has a pool gets
        // that same pool back.
        return pm().InitPool(path, size, true, inflate, recycle);
    }
    // Live instances under the pool's cache root and lent ones elsewhere, after the
    // frame's deferred destroys.
    static int Children(const PoolManager::PoolRef& p) {
        return static_cast<int>(p->CacheRoot()->transform().childCount());
    }
};

}  // namespace

TEST(PoolShrinkCountTest, RoundsHalvesToEvenInSinglePrecision) {
    struct Case {
        int idle, percentage, expected;
    };
    // Exact halves go to the even neighbour: 3 at 50% is 1.5 and gives 2, 5 at 50% is 2.5 and also
    // gives 2, and 1 at 50% is 0.5 and gives 0.
    const Case cases[] = {{3, 50, 2},  {5, 50, 2}, {7, 50, 4}, {9, 50, 4},  {11, 50, 6}, {4, 50, 2},
                          {2, 75, 2},  {10, 25, 2}, {6, 25, 2}, {10, 33, 3}, {1, 50, 0},  {0, 50, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(PoolManager::ShrinkCount(c.idle, c.percentage), c.expected) << c.idle << " at " << c.percentage;
}

TEST_F(PoolManagerTest, ShrinkRemovesOnePerFrameAndLeavesSmallFreshAndPinnedPools) {
    auto one = pm().InitPool("A.template", 0, true, PoolInflateType::INCREMENT, PoolRecycleType::ACTIVE);
    ASSERT_EQ(one, nullptr) << "no such template";
    for (const char* p : {"P1.template", "P3.template", "P5.template", "P7.template", "Fresh.template",
                          "Pinned.template"})
        AddTemplate(p, R"({"name": "X"})");
    auto p1 = Chairs(1, PoolInflateType::INCREMENT, PoolRecycleType::ACTIVE, "P1.template");
    auto p3 = Chairs(3, PoolInflateType::INCREMENT, PoolRecycleType::ACTIVE, "P3.template");
    auto p5 = Chairs(5, PoolInflateType::INCREMENT, PoolRecycleType::ACTIVE, "P5.template");
    auto p7 = Chairs(7, PoolInflateType::INCREMENT, PoolRecycleType::ACTIVE, "P7.template");
    auto pinned = Chairs(5, PoolInflateType::INCREMENT, PoolRecycleType::ACTIVE, "Pinned.template");
    pinned->SetShrinkable(false);
    // Makes the pools so far older than the expiry time. The fresh pool is made after this wait,
    // so its age starts later.
    Wait(61);
    auto fresh = Chairs(5, PoolInflateType::INCREMENT, PoolRecycleType::ACTIVE, "Fresh.template");
    Frames(1);            // a new frame: the step-routine budget is fresh
    pm().ShrinkPool(50);  // so the first step runs at once
    EXPECT_EQ(Idle(p3), 2);
    int removed = 1;
    // Half of 3, 5 and 7 rounds to 2, 2 and 4, so 8 instances go in all. The first went inside
    // ShrinkPool, and each frame must take exactly one more, whichever pool it comes from.
    while (removed < 8) {
        Frames(1);
        ++removed;
        EXPECT_EQ((3 - Idle(p3)) + (5 - Idle(p5)) + (7 - Idle(p7)), removed);
    }
    // Spare frames show that the shrinking stops at its targets.
    Frames(3);
    EXPECT_EQ(Idle(p1), 1) << "one idle instance is never shrunk";
    EXPECT_EQ(Idle(p3), 1);
    EXPECT_EQ(Idle(p5), 3);
    EXPECT_EQ(Idle(p7), 3);
    EXPECT_EQ(Idle(fresh), 5) << "used within the expiry time";
    EXPECT_EQ(Idle(pinned), 5) << "not shrinkable";
    EXPECT_EQ(Children(p7), 3) << "the removed instances are destroyed";
}

TEST_F(PoolManagerTest, AutoShrinkFirstRunsAfterTheIntervalOfRealTime) {
    auto pool = Chairs(3);
    EXPECT_TRUE(pm().AutoShrinkPool());
    // The frame adds 1/30 s to the 89.8 s, which stays just short of the 90 s the first run needs.
    Wait(89.8);
    Frames(1);
    pm().OnUpdate();  // 89.83 s since start
    Frames(1);
    EXPECT_EQ(Idle(pool), 3);
    Frames(5);
    pm().OnUpdate();  // 90.03 s
    // The update that starts a shrink also runs its first step, so one instance is gone before the
    // next frame.
    EXPECT_EQ(Idle(pool), 2);
    Frames(3);
    EXPECT_EQ(Idle(pool), 1);
    // The next one waits for another interval.
    Wait(61);
    Frames(1);
    // Asking with size 0 fetches the existing pool, and Spawn brings it from 1 idle back to 3, so
    // a shrink would show. Only about 61 s have passed since the last one.
    Chairs(0)->Spawn(2);
    pm().OnUpdate();
    Frames(2);
    EXPECT_EQ(Idle(pool), 3);
    // Another 100 s would be more than enough for a run, so an unchanged count shows that the
    // switch works.
    pm().SetAutoShrinkPool(false);
    Wait(100);
    Frames(1);
    pm().OnUpdate();
    Frames(2);
    EXPECT_EQ(Idle(pool), 3);
}

TEST_F(PoolManagerTest, GetOnANewPathFillsInTheBackground) {
    // The scheduler runs the fill's first step at once: that instance is the one lent.
    SceneObject* chair = pm().GetObjectFromPool(kChair, 3, PoolInflateType::INCREMENT, PoolRecycleType::ACTIVE);
    ASSERT_NE(chair, nullptr);
    // Size 0 adds nothing here; the call just fetches the pool that the Get made.
    auto pool = pm().InitPool(kChair, 0, true, PoolInflateType::INCREMENT, PoolRecycleType::ACTIVE);
    EXPECT_EQ(Lent(pool), 1);
    EXPECT_EQ(Idle(pool), 0);
    Frames(1);
    // The fill makes two instances, and the lent one is the first of them, so the total ends at 2
    // although the size given was 3. The next test reaches 3.
    EXPECT_EQ(Lent(pool) + Idle(pool), 2);
    Frames(3);
    EXPECT_EQ(Lent(pool) + Idle(pool), 2);
    EXPECT_EQ(chair->name(), "Chair");
    EXPECT_TRUE(chair->activeSelf());
}

TEST_F(PoolManagerTest, GetWithTheFrameBudgetSpentMakesItsOwnInstance) {
    Frames(1);
    // The wait has to follow the frame, since a new frame would bring a fresh budget.
    Wait(0.2);  // the frame's step-routine budget is spent
    SceneObject* chair = pm().GetObjectFromPool(kChair, 3, PoolInflateType::INCREMENT, PoolRecycleType::ACTIVE);
    ASSERT_NE(chair, nullptr);
    auto pool = pm().InitPool(kChair, 0, true, PoolInflateType::INCREMENT, PoolRecycleType::ACTIVE);
    // The fill has not started, so the one instance is the caller's own. The fill then adds its
    // two, which makes 3.
    EXPECT_EQ(Lent(pool) + Idle(pool), 1);
    Frames(4);
    EXPECT_EQ(Lent(pool) + Idle(pool), 3);
    EXPECT_EQ(pm().FillQueueCount(), 0u);
}

TEST_F(PoolManagerTest, InflateRules) {
    for (auto [inflate, spawned] : {std::pair{PoolInflateType::DOUBLE, 4}, std::pair{PoolInflateType::INCREMENT, 1}}) {
        // Without this the second pass would get the first pool back, still with its old inflate
        // rule.
        pm().ClearData();
        auto pool = Chairs(4, inflate);
        for (int i = 0; i < 4; ++i) pool->Get();
        ASSERT_EQ(Idle(pool), 0);
        ASSERT_NE(pool->Get(), nullptr);
        EXPECT_EQ(Lent(pool), 5);
        // Doubling a pool of 4 makes 4 more, of which one is lent at once and 3 stay idle. The
        // increment rule makes 1 and lends it, leaving none.
        EXPECT_EQ(Idle(pool), spawned - 1);
    }
}

TEST_F(PoolManagerTest, ReturnsThatArentLoansAndReparentedIdleInstances) {
    auto pool = Chairs(2);
    SceneObject* a = pm().Get(kChair);
    pm().Recycle(a);
    EXPECT_EQ(Idle(pool), 2);
    pm().Recycle(a);  // a second return is ignored
    // Destroys are deferred to the frame, so a wrongly destroyed instance would show up after it.
    Frames(1);
    EXPECT_EQ(Idle(pool), 2);
    EXPECT_EQ(Children(pool), 2);
    EXPECT_FALSE(a->destroying());

    // The handle compares equal to null once its object is destroyed, so it can be checked
    // afterwards where a raw pointer could not.
    engine::Handle<SceneObject> stranger = SceneObject::Create("Stranger");
    pm().ReturnObjectToPool(stranger.Get());
    Frames(1);
    EXPECT_EQ(stranger, nullptr) << "an object no pool knows is destroyed";

    // An idle instance somebody re-parented is skipped by the next lend and counts as lent.
    SceneObject* holder = SceneObject::Create("Holder");
    SceneObject* taken = pool->CacheRoot()->transform().GetChild(1)->sceneObject();  // the second in the queue
    taken->transform().SetParent(&holder->transform(), false);
    SceneObject* first = pool->Get();
    SceneObject* second = pool->Get();
    EXPECT_NE(second, taken);
    EXPECT_NE(first, taken);
    // The three are the first, the re-parented one and a new instance made because the queue had
    // nothing usable left.
    EXPECT_EQ(Lent(pool), 3);
    pm().ReturnObjectToPool(taken);
    EXPECT_EQ(taken->transform().parent(), &pool->CacheRoot()->transform());
    EXPECT_TRUE(pool->IsRecycled(taken));
    SceneObject* ref = first;
    // Takes the pointer by reference and sets it to null, so the caller can't go on using a
    // returned instance.
    pm().SafeRecycle(ref);
    EXPECT_EQ(ref, nullptr);
    // The re-parented instance and the first are back; the second is still lent.
    EXPECT_EQ(Idle(pool), 2);
}

TEST_F(PoolManagerTest, VisiblePoolsUseTheHideLayer) {
    auto pool = Chairs(1, PoolInflateType::INCREMENT, PoolRecycleType::VISIABLE);
    EXPECT_EQ(pool->CacheRoot()->layer(), bxtest::kHideLayer);
    EXPECT_EQ(pool->CacheRoot()->transform().parent(), PoolManager::PoolLayer());
    SceneObject* idle = pool->CacheRoot()->transform().GetChild(0)->sceneObject();
    // Idle instances of this recycle type stay active and are hidden by their layer, children
    // included.
    EXPECT_TRUE(idle->activeSelf());
    EXPECT_EQ(idle->layer(), bxtest::kHideLayer);
    EXPECT_EQ(idle->transform().GetChild(0)->sceneObject()->layer(), bxtest::kHideLayer);
    SceneObject* lent = pool->Get();
    ASSERT_EQ(lent, idle);
    // Lending puts the whole tree on the template root's layer 3. The child has layer 7 in the
    // template, and that value is not brought back.
    EXPECT_EQ(lent->layer(), 3);
    EXPECT_EQ(lent->transform().GetChild(0)->sceneObject()->layer(), 3) << "every descendant takes the root's layer";
    pool->Recycle(lent);
    EXPECT_EQ(lent->transform().GetChild(0)->sceneObject()->layer(), bxtest::kHideLayer);
}

TEST_F(PoolManagerTest, WithoutAHideLayerVisiblePoolsDeactivate) {
    // SetUp has named the layer, so the name must go before the pool is made.
    engine::LayerMask::ResetLayerNames();
    engine::LogCapture log;
    auto pool = Chairs(1, PoolInflateType::INCREMENT, PoolRecycleType::VISIABLE);
    SceneObject* idle = pool->CacheRoot()->transform().GetChild(0)->sceneObject();
    EXPECT_FALSE(idle->activeSelf());
    // The fallback switches the object off and leaves its layer alone.
    EXPECT_EQ(idle->layer(), 3);
    SceneObject* lent = pool->Get();
    EXPECT_TRUE(lent->activeSelf());
    pool->Recycle(lent);
    EXPECT_FALSE(lent->activeSelf());
    AddTemplate("Other.template", R"({"name": "O"})");
    Chairs(1, PoolInflateType::INCREMENT, PoolRecycleType::VISIABLE, "Other.template");
    // Two pools met the missing layer, yet one error is expected.
    EXPECT_EQ(log.Errors().size(), 1u) << "logged once";
}

TEST_F(PoolManagerTest, ReturnedInstancesGetTheTemplatePlacementBack) {
    auto pool = Chairs(1);
    SceneObject* chair = pool->Get();
    // Read before the instance is moved, as the values that the return must restore.
    const engine::Vector3 pos = chair->transform().localPosition();
    const engine::Quaternion rot = chair->transform().localRotation();
    EXPECT_EQ(pos, (engine::Vector3{1, 2, 3}));
    chair->transform().SetParent(nullptr);
    chair->transform().SetLocalPosition({9, 9, 9});
    chair->transform().SetLocalRotation(engine::Quaternion::Euler(10, 20, 30));
    chair->transform().SetLocalScale({5, 5, 5});
    pool->Recycle(chair);
    EXPECT_EQ(chair->transform().localPosition(), pos);
    EXPECT_EQ(chair->transform().localRotation(), rot);
    EXPECT_EQ(chair->transform().localScale(), (engine::Vector3{2, 2, 2}));

    AddTemplate("UI/Badge.template", R"({"name": "Badge", "position": [0, 0, 4], "scale": [1, 1, 1],
        "components": [{"type": "RectTransform", "sizeDelta": [40, 20], "anchoredPosition": [5, 6]}]})");
    auto badges = Chairs(1, PoolInflateType::INCREMENT, PoolRecycleType::ACTIVE, "UI/Badge.template");
    SceneObject* badge = badges->Get();
    auto* rect = badge->GetComponent<engine::RectTransform>();
    ASSERT_NE(rect, nullptr);
    rect->SetSizeDelta({1, 1});
    rect->SetAnchoredPosition3D({-7, -7, -7});
    badge->transform().SetLocalScale({3, 3, 3});
    badges->Recycle(badge);
    // The x and y come from the component's anchored position, while z comes from the template's
    // own position, whose third number is 4.
    EXPECT_EQ(rect->anchoredPosition3D(), (engine::Vector3{5, 6, 4}));
    EXPECT_EQ(rect->sizeDelta(), (engine::Vector2{40, 20}));
    EXPECT_EQ(badge->transform().localScale(), (engine::Vector3{1, 1, 1}));
}

TEST_F(PoolManagerTest, RemovePoolAndClearDataDestroyLentInstances) {
    auto pool = Chairs(2);
    engine::Handle<SceneObject> lent = pool->Get();
    // Moved out from under the cache root, the instance would outlive the root's destruction, so
    // the pool has to destroy it by its own record of loans.
    lent->transform().SetParent(nullptr);
    engine::Handle<SceneObject> root = pool->CacheRoot();
    pm().RemovePool(kChair);
    Frames(1);
    EXPECT_EQ(lent, nullptr);
    EXPECT_EQ(root, nullptr);
    EXPECT_FALSE(pm().ContainsPool(kChair));
    // The reference held here keeps the pool object itself alive after its removal, so calling it
    // is still valid and gives empty answers.
    EXPECT_EQ(pool->Get(), nullptr) << "a destroyed pool lends nothing";
    EXPECT_EQ(pool->GetDetail(PoolDetailType::All), 0);

    AddTemplate("Table.template", R"({"name": "Table"})");
    auto chairs = Chairs(1);
    // Not filled in advance: the Get below makes the instance.
    auto tables = pm().InitPool("Table.template", 0, false, PoolInflateType::INCREMENT, PoolRecycleType::ACTIVE);
    engine::Handle<SceneObject> c = pm().Get(kChair);
    engine::Handle<SceneObject> t = pm().Get("Table.template");
    c->transform().SetParent(nullptr);
    pm().ClearData();
    EXPECT_EQ(pm().PoolCount(), 0u);
    pm().ReturnObjectToPool(t.Get());  // returns after clearing: the object is simply gone
    Frames(1);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(pm().Get(kChair) != nullptr, true) << "a new pool is made afterwards";
}

TEST_F(PoolManagerTest, NamesAreExactAndMissingTemplatesMakeNoPool) {
    EXPECT_EQ(pm().Get("Furniture/Missing.template"), nullptr);
    // A failed load leaves no empty pool behind under that name.
    EXPECT_FALSE(pm().ContainsPool("Furniture/Missing.template"));
    EXPECT_EQ(pm().PoolCount(), 0u);
    const int before = loader_.loads;
    ASSERT_NE(pm().Get(kChair), nullptr);
    // Both spellings lead to the asset that SetUp added, but pool names are compared with case, so
    // this makes a second pool.
    ASSERT_NE(pm().Get("furniture/chair.template"), nullptr);
    EXPECT_EQ(pm().PoolCount(), 2u);
    EXPECT_EQ(loader_.loads - before, 2) << "each pool loads the template itself";
    std::vector<std::string> names;
    pm().ForeachPool([&](BX::Pool::SceneObjectPool& p) { names.push_back(p.Name()); });
    EXPECT_EQ(names, (std::vector<std::string>{kChair, "furniture/chair.template"}));
}

TEST_F(PoolManagerTest, PoolsOfLiveObjectsCopyThem) {
    SceneObject* original = SceneObject::Create("Ripple");
    original->SetLayer(4);
    original->transform().SetLocalPosition({0, 1, 0});
    SceneObject::Create("Drop", original);
    auto pool = pm().InitPoolWithTemplate("ripple", original, 2, true, PoolInflateType::INCREMENT,
                                          PoolRecycleType::ACTIVE);
    ASSERT_NE(pool, nullptr);
    // The name alone decides: the existing pool comes back, and the new size and inflate rule do
    // not matter.
    EXPECT_EQ(pm().InitPoolWithTemplate("ripple", original, 5, true, PoolInflateType::DOUBLE, PoolRecycleType::ACTIVE),
              pool);
    SceneObject* ripple = pm().Get("ripple");
    ASSERT_NE(ripple, nullptr);
    // The original serves as the pattern and is not lent itself; its child is copied along.
    EXPECT_NE(ripple, original);
    EXPECT_EQ(ripple->name(), "Ripple");
    EXPECT_EQ(ripple->transform().childCount(), 1u);
    EXPECT_EQ(pm().InitPoolWithTemplate("none", static_cast<SceneObject*>(nullptr), 1, true,
                                        PoolInflateType::INCREMENT, PoolRecycleType::ACTIVE),
              nullptr);
}

TEST_F(PoolManagerTest, PreloadFillsOnePerFrameAndResizeCountsIdleOnly) {
    auto pool = Chairs(1);
    SceneObject* lent = pool->Get();
    pool->Spawn(1);
    std::vector<std::string> seen;
    auto* host = SceneObject::Create("host")->AddComponent<bxtest::Ticker>();
    // The world already has a ticker. This one only owns the coroutine, and left enabled it would
    // run the managers a second time each frame.
    host->SetEnabled(false);
    host->StartCoroutine(pool->Preload(3, [&](SceneObject* o) { seen.push_back(o->name()); }));
    // StartCoroutine runs the routine up to its first yield, so the callback has been called twice
    // before any frame passes.
    EXPECT_EQ(seen, (std::vector<std::string>{"Chair", "[PoolObject]Chair"}));
    Frames(1);
    EXPECT_EQ(seen.size(), 3u);
    Frames(2);
    EXPECT_EQ(Idle(pool), 3);
    // The target counts idle instances alone: 3 are cut to 1, then filled to 4, while the lent one
    // is left as it is.
    pool->Resize(1);
    EXPECT_EQ(Idle(pool), 1);
    pool->Resize(4);
    EXPECT_EQ(Idle(pool), 4);
    EXPECT_EQ(Lent(pool), 1);
    EXPECT_TRUE(pool->IsUsing(lent->GetInstanceID()));
    // A detail value outside the enum gives -1, which can't be mistaken for a count.
    EXPECT_EQ(pool->GetDetail(static_cast<PoolDetailType>(7)), -1);
}

TEST(PoolTrackerTest, CountsPerPool) {
    BX::Pool::PoolTracker t;
    using Op = BX::Pool::PoolOperateType;
    t.OnUse("a", Op::Get);
    t.OnUse("a", Op::Get);
    t.OnUse("a", Op::Recycle);
    t.OnUse("a", Op::RecycleError);
    t.OnUse("a", Op::Spawn, 5);
    t.OnUse("a", Op::Unspawn, 2);
    // Sets the total to the sum of both numbers, 3 + 4 = 7, independent of the spawn and unspawn
    // counters.
    t.OnUse("a", Op::SyncCount, 3, 4);
    const auto& d = t.DataDict.at("a");
    EXPECT_EQ(d.name, "a");
    EXPECT_EQ(d.getCount, 2);
    EXPECT_EQ(d.recycleCount, 1);
    EXPECT_EQ(d.recycleErrorCount, 1);
    EXPECT_EQ(d.spawnCount, 5);
    EXPECT_EQ(d.unspawnCount, 2);
    EXPECT_EQ(d.totalCount, 7);
    // Drops the whole entry, not just its counters.
    t.OnUse("a", Op::SyncDestroy);
    EXPECT_EQ(t.DataDict.count("a"), 0u);
    // An unknown operation still makes an entry for the name, but no get is counted.
    t.OnUse("b", static_cast<Op>(99));
    EXPECT_EQ(t.DataDict.at("b").getCount, 0);
}

// The background routines are the manager's: they end with it.
TEST_F(PoolManagerTest, RoutinesEndWithTheManager) {
    // Unfilled at return, so exactly one fill routine is pending when the manager is destroyed.
    pm().InitPool(kChair, 5, false, PoolInflateType::INCREMENT, PoolRecycleType::ACTIVE);
    EXPECT_EQ(BX::Yield::BXCoroutineMgr::Instance()->Pool().Count(), 1);
    PoolManager::DestroyInstance();
    Frames(8);  // the cancelled fill touches nothing of the destroyed manager
    // This call makes a new manager, which must start without pools.
    EXPECT_EQ(pm().PoolCount(), 0u);
}

TEST_F(PoolManagerTest, TransformsReturnLikeTheirObjects) {
    auto pool = Chairs(1);
    SceneObject* chair = pm().Get(kChair);
    pm().ReturnTransformToPool(&chair->transform());
    EXPECT_TRUE(pool->IsRecycled(chair));
    // A null transform is accepted and does nothing.
    pm().ReturnTransformToPool(nullptr);
    engine::Handle<SceneObject> loose = SceneObject::Create("Loose");
    // No pool knows this object, so returning its transform destroys it at the next frame, as
    // returning the object would.
    pm().ReturnTransformToPool(&loose->transform());
    Frames(1);
    EXPECT_EQ(loose, nullptr);
}
