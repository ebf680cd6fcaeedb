/*
 * Follows pooled objects through their life hooks and checks the registry that can empty the pools
 * of all types together. Hooked writes each hook call to a shared log, which the test clears
 * before each later phase so that it sees only new calls. The expected registry counts include
 * entries from the whole process, so they depend on what ran before.
 */
#include "foundation/pools/TPoolClass.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using BX::Pool::IPoolClass;
using BX::Pool::TPoolClass;
using BX::Pool::TPoolClassMgr;

namespace {

std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

struct Hooked : IPoolClass {
    void OnCreate() override { Calls().push_back("create"); }
    void OnGet() override { Calls().push_back("get"); }
    void OnRecycle() override { Calls().push_back("recycle"); }
    void OnDestroy() override { Calls().push_back("destroy"); }
};

struct Other : IPoolClass {};

}  // namespace

TEST(TPoolClass, HooksRunInOrderAndClearPoolEmptiesEveryType) {
    auto a = TPoolClass<Hooked>::Get();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"create", "get"}));
    Hooked* raw = a.get();
    TPoolClass<Hooked>::Recycle(std::move(a));
    // Recycling null adds nothing: the cache count stays 1.
    TPoolClass<Hooked>::Recycle(nullptr);
    EXPECT_EQ(TPoolClass<Hooked>::CacheCount(), 1);

    Calls().clear();
    auto again = TPoolClass<Hooked>::Get();
    EXPECT_EQ(again.get(), raw);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"get"}));
    TPoolClass<Hooked>::Recycle(std::move(again));
    // Using a second type adds its own registry entry, which brings the count to 2.
    TPoolClass<Other>::Recycle(TPoolClass<Other>::Get());
    EXPECT_EQ(TPoolClassMgr::RegisteredCount(), 2);

    Calls().clear();
    TPoolClassMgr::ClearPool();
    // Only one Hooked object was cached, hence one destroy; Other has no hooks that log.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"destroy"}));
    EXPECT_EQ(TPoolClass<Hooked>::CacheCount(), 0);
    EXPECT_EQ(TPoolClass<Other>::CacheCount(), 0);
    EXPECT_EQ(TPoolClassMgr::RegisteredCount(), 0);
}

TEST(TPoolClassMgr, FirstRegistrationWinsAndAThrowingHandlerKeepsEntries) {
    int first = 0;
    TPoolClassMgr::RegisterPool(typeid(int), [&first] { ++first; });
    TPoolClassMgr::RegisterPool(typeid(int), [] { FAIL() << "a second registration is ignored"; });
    TPoolClassMgr::RegisterPool(typeid(double), [] { throw std::runtime_error("clear failed"); });
    // The handler's exception reaches the caller, and both entries, int and double, are still
    // registered afterwards.
    EXPECT_THROW(TPoolClassMgr::ClearPool(), std::runtime_error);
    EXPECT_EQ(TPoolClassMgr::RegisteredCount(), 2);
}
