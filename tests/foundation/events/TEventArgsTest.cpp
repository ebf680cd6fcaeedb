/*
 * Checks pools that hand out event argument records and take them back for reuse, one pool for
 * each record type. Get takes an idle record or makes a new one, and Recycle resets the record,
 * stores it and leaves the caller's pointer null. The pools are static and outlast a test, so the
 * idle counts depend on the records given back before.
 */
#include "foundation/events/TEventArgs.h"

#include <gtest/gtest.h>

#include "foundation/events/GameEventArgs.h"

using namespace varnelo::Event;

namespace {

TEST(TEventArgsTest, RecycleClearsKeepsAndEmptiesTheCallersVariable) {
    auto args = TEventArgs<BoolValueArgs>::Get();
    ASSERT_TRUE(args);
    args->value = true;
    // The plain address is kept because Recycle empties args, and it shows below that the same
    // record comes back.
    BoolValueArgs* const record = args.get();
    TEventArgs<BoolValueArgs>::Recycle(args);
    EXPECT_EQ(args, nullptr);
    EXPECT_EQ(TEventArgs<BoolValueArgs>::IdleCount(), 1u);

    auto again = TEventArgs<BoolValueArgs>::Get();
    EXPECT_EQ(again.get(), record);
    EXPECT_FALSE(again->value);
    EXPECT_EQ(TEventArgs<BoolValueArgs>::IdleCount(), 0u);
    auto fresh = TEventArgs<BoolValueArgs>::Get();  // empty stack: a new record
    EXPECT_NE(fresh.get(), record);

    std::unique_ptr<BoolValueArgs> none;
    TEventArgs<BoolValueArgs>::Recycle(none);  // null: ignored
    EXPECT_EQ(TEventArgs<BoolValueArgs>::IdleCount(), 0u);
}

TEST(TEventArgsTest, EachRecordTypeHasItsOwnPoolAndClearsToItsInitialValues) {
    auto state = TEventArgs<GameLoadStateArgs>::Get();
    state->StateText = "Loading bundles";
    auto progress = TEventArgs<GameLoadProgressArgs>::Get();
    progress->Progress = 60;
    auto number = TEventArgs<FloatValueArgs>::Get();
    number->value = fixed::FP(2.5f);
    TEventArgs<GameLoadStateArgs>::Recycle(state);
    TEventArgs<GameLoadProgressArgs>::Recycle(progress);
    TEventArgs<FloatValueArgs>::Recycle(number);
    EXPECT_EQ(TEventArgs<GameLoadStateArgs>::IdleCount(), 1u);
    // The records recycled above went to pools of other types, so this one stays empty.
    EXPECT_EQ(TEventArgs<BoolValueArgs>::IdleCount(), 0u);
    // The pool holds one record, so Get returns the one just recycled, and its text must be gone.
    EXPECT_EQ(TEventArgs<GameLoadStateArgs>::Get()->StateText, "");
    EXPECT_EQ(TEventArgs<GameLoadProgressArgs>::Get()->Progress, 0);
    EXPECT_EQ(TEventArgs<FloatValueArgs>::Get()->value, fixed::FP(0.0f));
}

}  // namespace
