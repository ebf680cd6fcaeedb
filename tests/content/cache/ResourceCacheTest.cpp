/*
 * Checks ResourceCache in two ways. Small tests pin single rules: missing keys, stamps, expiry,
 * the halving shrink, sprites, weak marks and a clock that starts again. The random test then
 * drives the cache and PlainResourceCache through the same operations, each with its own equal
 * assets in a World, and compares a Snapshot of both after every step. Script supplies the random
 * choices, and one engine clock serves both sides, so their times can be compared exactly.
 */
#include <gtest/gtest.h>

#include "content/cache/ResourceCache.h"
#include "platform/engine/Engine.h"

using BX::Resource::ResourceCache;

namespace {
std::shared_ptr<engine::Asset> Text(const std::string& n) { return std::make_shared<engine::TextAsset>(n, std::vector<uint8_t>{1}); }
}  // namespace

// Adding null records the key as missing. That answer is true with a null asset for each type
// asked, and it survives both a full clear and a removal.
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
    // Starts non-null, so the null found below shows that RemoveResource resets its output even
    // for a missing key.
    std::shared_ptr<engine::Asset> removed = Text("x");
    EXPECT_TRUE(cache.RemoveResource("k", removed));
    EXPECT_EQ(removed, nullptr);
    EXPECT_TRUE(cache.IsMissingKey("k"));
}

TEST(ResourceCache, WrongTypeHitAnswersNullAndRefreshesTheStamp) {
    engine::Engine eng;
    ResourceCache cache;
    cache.AddResource("k", Text("a"), true);
    // Moves the clock on from the time of the add, so that a stamp left as it was would differ
    // from the time compared below.
    eng.RunFrames(10, 1.0f);
    std::shared_ptr<engine::Texture2D> tex;
    EXPECT_TRUE(cache.GetResource("k", true, tex));
    EXPECT_EQ(tex, nullptr);
    EXPECT_FLOAT_EQ(cache.mainStore().at("k").lastUsedTime, engine::Time::time());
}

// Both conditions are needed before an entry is demoted: the main store must be over capacity, and
// the entry must have been idle for more than the expiry time, not exactly that long.
TEST(ResourceCache, ExpirySweepOnlyPastCapacityAndStrictlyAfterTheExpiry) {
    engine::Engine eng;
    BX::Performance::BXResourceData::Fields f;
    f.m_MainCacheCapacity = 2;
    f.m_AssetExpireTime = 60;
    ResourceCache cache{BX::Performance::BXResourceData(f)};
    // Strong references from outside the cache: without them the demoted assets would die and
    // leave no live weak entries to count.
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
    // Now a0, a1 and a2 are idle for 60.5 s and go to the weak store, while a3 with 0.5 s and the
    // new a4 stay: 2 in main, 3 weak.
    cache.AddResource("a4", keep[4], true);
    EXPECT_EQ(cache.mainStore().size(), 2u);
    EXPECT_EQ(cache.weakStore().size(), 3u);
    std::shared_ptr<engine::TextAsset> t;
    EXPECT_TRUE(cache.GetResource("a0", false, t));
    EXPECT_EQ(cache.weakStore().count("a0"), 1u) << "a weak hit without needCache stays weak";
    EXPECT_TRUE(cache.GetResource("a0", true, t));
    EXPECT_EQ(cache.mainStore().count("a0"), 1u) << "promoted with needCache";
    // Drops the last strong reference to a1, as the main store gave up its own in the sweep.
    keep[1].reset();
    EXPECT_FALSE(cache.GetResource("a1", true, t)) << "collected weak entry dropped";
    EXPECT_EQ(cache.weakStore().count("a1"), 0u);
}

// The shrink ignores both capacity and expiry: n - n / 2 entries move, the least recently used
// first. For 5 entries 3 move and 2 stay; a single entry moves.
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
            // Each entry gets a stamp one second later than the one before, so the last key is the
            // newest and has to be among those kept.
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
    // The sprite goes into its strong store even though needCache is false.
    cache.AddResource("s", sprite, false);
    EXPECT_EQ(cache.spriteStore().size(), 1u);
    std::shared_ptr<engine::Sprite> got;
    EXPECT_TRUE(cache.GetResource("s", false, got));
    EXPECT_EQ(got, sprite);
    auto dead = Text("d");
    // The pointer stays non-null after this. The add below must look at whether the asset is live,
    // not just at the pointer, to record the key as missing.
    engine::DestroyAsset(dead);
    cache.AddResource("d", dead, true);
    EXPECT_TRUE(cache.IsMissingKey("d"));
    // A key held strongly and then added weakly is in both stores; demotion replaces.
    auto both = Text("b");
    cache.AddResource("b", both, true);
    cache.AddResource("b", both, false);
    EXPECT_EQ(cache.weakStore().count("b"), 1u);
    // Main's entry for b moves over the weak one already there, so the key is still counted once.
    cache.ClearMainAssetCache();
    EXPECT_EQ(cache.weakStore().count("b"), 1u);
}

// ---- against the plain walk ----

#include <map>
#include <random>

#include "tests/content/cache/PlainResourceCache.h"

namespace {

// The observable state of a cache: entries by key with their asset's name (and stamp),
// "" for a weak entry whose asset is gone.
struct Snapshot {
    // Key to asset name and last used time. Names stand in for pointers, because the two sides
    // never share an asset. The stamps' order is not part of the comparison.
    std::map<std::string, std::pair<std::string, float>> main;
    std::map<std::string, std::string> weak;
    std::vector<std::string> sprites;
    std::vector<std::string> missing;
    // Compares member by member, so the key lists must be in the same order on both sides.
    bool operator==(const Snapshot&) const = default;
};

std::string NameOf(const std::shared_ptr<engine::Asset>& a) { return a ? a->name() : ""; }

// One side of the comparison: a cache and the game's own references to assets, by name.
// The two sides make equal but separate assets, so that each side's assets live exactly
// as long as its own cache and game keep them.
template <class Cache>
struct World {
    Cache cache;
    // Both worlds must hold the same names at all times: the script picks an entry from one and
    // looks it up in the other.
    std::map<std::string, std::shared_ptr<engine::Asset>> held;

    template <class... A>
    explicit World(A&&... args) : cache(std::forward<A>(args)...) {}
};

// The random operations, applied to both sides alike.
struct Script {
    // The fixed seed gives the same sequence on each run, so a failure at some step can be
    // repeated.
    std::mt19937 rng{42};
    // 24 keys against a capacity of 6 in the random test: keys recur often, yet the main store can
    // still overflow.
    std::vector<std::string> keys;
    // Numbers the assets, so each new one has its own name and a mix-up between two assets shows
    // in the snapshot.
    int made = 0;
    Script() {
        for (int i = 0; i < 24; ++i) keys.push_back("k" + std::to_string(i));
    }
    // A number from 0 to n - 1; n must not be 0.
    uint32_t Next(uint32_t n) { return rng() % n; }
};

// Called once per side with the same arguments, giving two separate assets of equal name and kind.
// When hold is false, only the caller's pointer and the cache keep the asset.
template <class Cache>
std::shared_ptr<engine::Asset> MakeAsset(World<Cache>& w, int kind, const std::string& name, bool hold) {
    std::shared_ptr<engine::Asset> a;
    switch (kind) {
        case 0: a = std::make_shared<engine::TextAsset>(name, std::vector<uint8_t>{1}); break;
        case 1: a = std::make_shared<engine::Texture2D>(name, 2, 2); break;
        default: {
            // A sprite keeps its texture alive: freeing the sprite may free the texture.
            auto tex = std::make_shared<engine::Texture2D>(name + ".tex", 2, 2);
            // Held whatever hold says. The texture can therefore be picked later as an asset of
            // its own, be added under some key, or be released so that just the sprite keeps it.
            w.held[name + ".tex"] = tex;
            a = std::make_shared<engine::Sprite>(name, tex, engine::Rect{0, 0, 2, 2});
        }
    }
    if (hold) w.held[name] = a;
    return a;
}

Snapshot Snap(const ResourceCache& c, const std::vector<std::string>& keys) {
    Snapshot s;
    for (const auto& [k, e] : c.mainStore()) s.main[k] = {NameOf(e.resource), e.lastUsedTime};
    for (const auto& [k, w] : c.weakStore()) s.weak[k] = NameOf(w.lock());
    for (const auto& [k, sp] : c.spriteStore()) s.sprites.push_back(k);
    // The snapshot lists must not depend on the order in which the store is walked.
    std::sort(s.sprites.begin(), s.sprites.end());
    for (const auto& k : keys)
        if (c.IsMissingKey(k)) s.missing.push_back(k);
    return s;
}

// The same view of the plain cache. Its sprites sit in a std::map, so their keys already come out
// sorted.
Snapshot Snap(const BX::Resource::Testing::PlainResourceCache& c, const std::vector<std::string>& keys) {
    Snapshot s;
    for (const auto& [k, e] : c.main) s.main[k] = {NameOf(e.resource), e.lastUsedTime};
    for (const auto& [k, w] : c.weak) s.weak[k] = NameOf(w.lock());
    for (const auto& [k, sp] : c.sprites) s.sprites.push_back(k);
    for (const auto& k : keys)
        if (c.missing.count(k)) s.missing.push_back(k);
    return s;
}

}  // namespace

// Of 100 draws, 35 add, 25 get, 7 remove, 13 release or destroy a held asset, 12 move the clock,
// and 8 shrink or clear. With nothing held, the release draws move the clock instead.
TEST(ResourceCache, EvictionMatchesThePlainWalkOnARandomSequence) {
    engine::Engine eng;
    BX::Performance::BXResourceData::Fields f;
    f.m_MainCacheCapacity = 6;
    f.m_AssetExpireTime = 60;
    World<ResourceCache> fast{BX::Performance::BXResourceData(f)};
    // Capacity and expiry must equal the fields set above, or the two sides would rightly differ.
    World<BX::Resource::Testing::PlainResourceCache> plain{6, 60};
    Script s;
    std::string why;
    for (int step = 0; step < 6000; ++step) {
        const uint32_t op = s.Next(100);
        // Each random choice is drawn once and then used for both sides; a draw made per side
        // would let them drift apart.
        const std::string& key = s.keys[s.Next(static_cast<uint32_t>(s.keys.size()))];
        const bool needCache = s.Next(4) != 0;
        if (op < 35) {
            // Add: a new asset (held by the game or not), one the game holds, a destroyed
            // one, or nothing.
            const uint32_t what = s.Next(10);
            // a is for the fast side and b for the plain one. They go out of scope before the
            // snapshot, so an asset nobody else holds is already gone when the stores are
            // compared.
            std::shared_ptr<engine::Asset> a, b;
            if (what < 6) {
                const std::string name = "a" + std::to_string(s.made++);
                // Draws 0 to 4 become kinds 0, 1, 2, 0, 1: two in five are texts, two in five
                // textures and one in five sprites.
                const int kind = static_cast<int>(s.Next(5)) % 3;
                const bool hold = s.Next(2) != 0;
                a = MakeAsset(fast, kind, name, hold);
                b = MakeAsset(plain, kind, name, hold);
            } else if (what < 8 && !fast.held.empty()) {
                auto it = fast.held.begin();
                std::advance(it, s.Next(static_cast<uint32_t>(fast.held.size())));
                a = it->second;
                b = plain.held.at(it->first);
            } else if (what < 9) {
                a = std::make_shared<engine::TextAsset>("dead", std::vector<uint8_t>{});
                b = std::make_shared<engine::TextAsset>("dead", std::vector<uint8_t>{});
                engine::DestroyAsset(a);
                engine::DestroyAsset(b);
            }
            fast.cache.AddResource(key, a, needCache);
            plain.cache.AddResource(key, b, needCache);
            why = "add " + key;
        } else if (op < 60) {
            std::shared_ptr<engine::Asset> a, b;
            bool ra = false, rb = false;
            // The arguments are null pointers that serve only to set T, so that one lambda covers
            // the four requested types on both sides.
            const auto getBoth = [&]<class T>(std::shared_ptr<T> x, std::shared_ptr<T> y) {
                ra = fast.cache.GetResource(key, needCache, x);
                rb = plain.cache.GetResource(key, needCache, y);
                a = x, b = y;
            };
            switch (s.Next(4)) {
                case 0: getBoth(std::shared_ptr<engine::Asset>(), std::shared_ptr<engine::Asset>()); break;
                case 1: getBoth(std::shared_ptr<engine::TextAsset>(), std::shared_ptr<engine::TextAsset>()); break;
                case 2: getBoth(std::shared_ptr<engine::Texture2D>(), std::shared_ptr<engine::Texture2D>()); break;
                default: getBoth(std::shared_ptr<engine::Sprite>(), std::shared_ptr<engine::Sprite>());
            }
            ASSERT_EQ(ra, rb) << "get " << key << " at step " << step;
            ASSERT_EQ(NameOf(a), NameOf(b)) << "get " << key << " at step " << step;
            why = "get " + key;
        } else if (op < 67) {
            std::shared_ptr<engine::Asset> a, b;
            ASSERT_EQ(fast.cache.RemoveResource(key, a), plain.cache.RemoveResource(key, b)) << "step " << step;
            ASSERT_EQ(NameOf(a), NameOf(b)) << "remove " << key << " at step " << step;
            why = "remove " + key;
        } else if (op < 80 && !fast.held.empty()) {
            // The game lets go of an asset, or destroys it.
            auto it = fast.held.begin();
            std::advance(it, s.Next(static_cast<uint32_t>(fast.held.size())));
            // A copy, because the entry it comes from is erased below while the name is still
            // needed.
            const std::string name = it->first;
            // One time in three the asset is destroyed first, so the caches may be left holding an
            // asset that is no longer live.
            if (s.Next(3) == 0) {
                engine::DestroyAsset(it->second);
                engine::DestroyAsset(plain.held.at(name));
            }
            fast.held.erase(name);
            plain.held.erase(name);
            why = "release " + name;
        } else if (op < 92) {
            // The values reach both sides of the 60 s limit: 59.5 + 0.5 is exactly 60 and must not
            // expire, 60 + 0.5 must. Multiples of 0.5 are exact in a float.
            const float steps[] = {0.5f, 1.0f, 15.0f, 30.0f, 59.5f, 60.0f};
            eng.Step(steps[s.Next(6)]);
            why = "time";
        } else if (op < 95) {
            fast.cache.ShrinkAllAssetCache();
            plain.cache.ShrinkAll();
            why = "shrink all";
        } else if (op < 97) {
            fast.cache.ClearMainAssetCache();
            plain.cache.ClearMain();
            why = "clear main";
        } else if (op < 99) {
            fast.cache.ShrinkExpiredAssetCache();
            plain.cache.ShrinkExpired();
            why = "shrink expired";
        } else {
            fast.cache.ClearAllAssetCache();
            plain.cache.ClearAll();
            why = "clear all";
        }
        // Checked after each step, so the first difference stops the test and names the operation
        // that caused it.
        ASSERT_EQ(Snap(fast.cache, s.keys), Snap(plain.cache, s.keys)) << why << " at step " << step;
    }
}

// WeakWatchers follows the number of weak entries an asset has in the cache, whichever way an
// entry comes or goes: by add, demotion, removal or the end of the cache.
TEST(ResourceCache, WeakMarksAreTakenBackWithTheEntries) {
    engine::Engine eng;
    auto a = Text("a"), b = Text("b");
    {
        BX::Performance::BXResourceData::Fields f;
        f.m_MainCacheCapacity = 1;
        f.m_AssetExpireTime = 1;
        ResourceCache cache{BX::Performance::BXResourceData(f)};
        cache.AddResource("a", a, false);
        cache.AddResource("x", a, false);
        // One asset under two keys is counted twice.
        EXPECT_EQ(a->WeakWatchers(), 2u);
        cache.AddResource("b", b, true);
        eng.Step(2.0f);
        cache.AddResource("c", Text("c"), true);  // b expires into the weak store
        EXPECT_EQ(b->WeakWatchers(), 1u);
        std::shared_ptr<engine::Asset> out;
        EXPECT_TRUE(cache.RemoveResource("x", out));
        EXPECT_EQ(a->WeakWatchers(), 1u);
    }
    // The block above ended the cache's life, which must take back the marks of the entries it
    // still had.
    EXPECT_EQ(a->WeakWatchers(), 0u);
    EXPECT_EQ(b->WeakWatchers(), 0u);
}

TEST(ResourceCache, AClockThatStartsAgainStillExpiresByIdleTime) {
    // A cache that outlives its engine sees the next engine's clock start from 0: the
    // entries stamped since are the oldest, whatever their insertion order.
    BX::Performance::BXResourceData::Fields f;
    f.m_MainCacheCapacity = 2;
    f.m_AssetExpireTime = 60;
    ResourceCache cache{BX::Performance::BXResourceData(f)};
    std::vector<std::shared_ptr<engine::Asset>> keep{Text("a"), Text("b"), Text("c"), Text("d")};
    {
        engine::Engine first;
        first.Step(100.0f);
        cache.AddResource("a", keep[0], true);
        cache.AddResource("b", keep[1], true);
    }
    engine::Engine second;
    // Stamped 0 while a and b carry 100. A sweep that stopped at the first unexpired entry in
    // insertion order would never reach c.
    cache.AddResource("c", keep[2], true);
    second.Step(61.0f);
    // At 61 the idle times are 61 - 100 = -39 for a and b and 61 - 0 = 61 for c, so c alone passes
    // the 60 s limit.
    cache.AddResource("d", keep[3], true);
    EXPECT_EQ(cache.mainStore().count("c"), 0u) << "idle 61 s";
    EXPECT_EQ(cache.weakStore().count("c"), 1u);
    EXPECT_EQ(cache.mainStore().size(), 3u) << "a and b were stamped later than now";
}
