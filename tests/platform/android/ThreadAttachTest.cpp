/*
 * Checks that attaching is counted per thread and balanced: a worker attaches twice inside one
 * scope, yet the running total grows by one, and leaving the scope detaches the thread, so none
 * stays attached.
 */
#include "platform/android/ThreadAttach.h"

#include <gtest/gtest.h>
#include <thread>

using android::ThreadAttach;

TEST(ThreadAttach, EveryAttachOfAThreadHasItsDetach) {
    const int attachedBefore = ThreadAttach::AttachCount();
    std::thread worker([] {
        android::ScopedThreadAttach scope;
        ThreadAttach::AttachCurrentThread();  // already attached: no second count
        EXPECT_TRUE(ThreadAttach::IsCurrentThreadAttached());
    });
    worker.join();
    EXPECT_EQ(ThreadAttach::AttachCount(), attachedBefore + 1);
    EXPECT_EQ(ThreadAttach::AttachedThreads(), 0);
    EXPECT_FALSE(ThreadAttach::IsCurrentThreadAttached());
    ThreadAttach::DetachCurrentThread();  // not attached: ignored
    EXPECT_EQ(ThreadAttach::AttachedThreads(), 0);
}
