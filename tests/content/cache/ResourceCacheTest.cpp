#include <gtest/gtest.h>

#include "content/cache/ResourceCache.h"
#include "platform/engine/Engine.h"

using BX::Resource::ResourceCache;

namespace {
std::shared_ptr<engine::Asset> Text(const std::string& n) { return std::make_shared<engine::TextAsset>(n, std::vector<uint8_t>{1}); }
}  // namespace

TEST(ResourceCache, MissingKeysAnswerForeverForAnyType) {
    engine::Engine eng;
    ResourceCache cache;
    cache.AddResource("k", nullptr, true);
    std::shared_ptr<engine::TextAsset> t;
    std::shared_ptr<engine::Sprite> s;
    EXPECT_TRUE(cache.GetResource("k", true, t));
    EXPECT_EQ(t, nullptr);
    EXPECT_TRUE(cache.GetResource("k", true, s));
    cache.ClearAllAssetCache();
    EXPECT_TRUE(cache.IsMissingKey("k"));
    std::shared_ptr<engine::Asset> removed = Text("x");
    EXPECT_TRUE(cache.RemoveResource("k", removed));
    EXPECT_EQ(removed, nullptr);
    EXPECT_TRUE(cache.IsMissingKey("k"));
}

TEST(ResourceCache, WrongTypeHitAnswersNullAndRefreshesTheStamp) {
    engine::Engine eng;
    ResourceCache cache;
    cache.AddResource("k", Text("a"), true);
    eng.RunFrames(10, 1.0f);
    std::shared_ptr<engine::Texture2D> tex;
    EXPECT_TRUE(cache.GetResource("k", true, tex));
    EXPECT_EQ(tex, nullptr);
    EXPECT_FLOAT_EQ(cache.mainStore().at("k").lastUsedTime, engine::Time::time());
}

TEST(ResourceCache, ExpirySweepOnlyPastCapacityAndStrictlyAfterTheExpiry) {
    engine::Engine eng;
    BX::Performance::BXResourceData::Fields f;
    f.m_MainCacheCapacity = 2;
    f.m_AssetExpireTime = 60;
    ResourceCache cache{BX::Performance::BXResourceData(f)};
    std::vector<std::shared_ptr<engine::Asset>> keep;
    for (int i = 0; i < 3; ++i) keep.push_back(Text("a" + std::to_string(i)));
    cache.AddResource("a0", keep[0], true);
    cache.AddResource("a1", keep[1], true);
    cache.AddResource("a2", keep[2], true);
    EXPECT_EQ(cache.mainStore().size(), 3u) << "nothing idle yet: stays above capacity";
    eng.Step(60.0f);  // exactly 60 s idle: not expired
    keep.push_back(Text("a3"));
    cache.AddResource("a3", keep[3], true);
    EXPECT_EQ(cache.mainStore().size(), 4u);
    eng.Step(0.5f);
    keep.push_back(Text("a4"));
    cache.AddResource("a4", keep[4], true);
    EXPECT_EQ(cache.mainStore().size(), 2u);
    EXPECT_EQ(cache.weakStore().size(), 3u);
    std::shared_ptr<engine::TextAsset> t;
    EXPECT_TRUE(cache.GetResource("a0", false, t));
    EXPECT_EQ(cache.weakStore().count("a0"), 1u) << "a weak hit without needCache stays weak";
    EXPECT_TRUE(cache.GetResource("a0", true, t));
    EXPECT_EQ(cache.mainStore().count("a0"), 1u) << "promoted with needCache";
    keep[1].reset();
    EXPECT_FALSE(cache.GetResource("a1", true, t)) << "collected weak entry dropped";
    EXPECT_EQ(cache.weakStore().count("a1"), 0u);
}

TEST(ResourceCache, ShrinkAllKeepsTheNewerHalf) {
    struct Case {
        int entries;
        size_t kept;
    } cases[] = {{1, 0}, {2, 1}, {3, 1}, {5, 2}};
    for (const auto& c : cases) {
        engine::Engine eng;
        ResourceCache cache;
        std::vector<std::shared_ptr<engine::Asset>> keep;
        for (int i = 0; i < c.entries; ++i) {
            keep.push_back(Text("x"));
            cache.AddResource("k" + std::to_string(i), keep.back(), true);
            eng.Step(1.0f);
        }
        cache.ShrinkAllAssetCache();
        EXPECT_EQ(cache.mainStore().size(), c.kept) << c.entries;
        EXPECT_EQ(cache.weakStore().size(), c.entries - c.kept) << c.entries;
        if (c.kept) {
            EXPECT_EQ(cache.mainStore().count("k" + std::to_string(c.entries - 1)), 1u);
        }
    }
}

TEST(ResourceCache, SpritesStayStrongAndDestroyedAssetsAreMissing) {
    engine::Engine eng;
    ResourceCache cache;
    auto tex = std::make_shared<engine::Texture2D>("t", 4, 4);
    auto sprite = std::make_shared<engine::Sprite>("s", tex, engine::Rect{0, 0, 4, 4});
    cache.AddResource("s", sprite, false);
    EXPECT_EQ(cache.spriteStore().size(), 1u);
    std::shared_ptr<engine::Sprite> got;
    EXPECT_TRUE(cache.GetResource("s", false, got));
    EXPECT_EQ(got, sprite);
    auto dead = Text("d");
    engine::DestroyAsset(dead);
    cache.AddResource("d", dead, true);
    EXPECT_TRUE(cache.IsMissingKey("d"));
    // A key held strongly and then added weakly is in both stores; demotion replaces.
    auto both = Text("b");
    cache.AddResource("b", both, true);
    cache.AddResource("b", both, false);
    EXPECT_EQ(cache.weakStore().count("b"), 1u);
    cache.ClearMainAssetCache();
    EXPECT_EQ(cache.weakStore().count("b"), 1u);
}
