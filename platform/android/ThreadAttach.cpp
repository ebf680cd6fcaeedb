/*
 * Keeps one flag for each thread and two process-wide atomic counters; the flag changes before its
 * counter, and a repeated attach or detach returns early, so neither count moves twice for one
 * change.
 */
#include "platform/android/ThreadAttach.h"

#include <atomic>

namespace android {
namespace {

std::atomic<int> attachCount{0};
std::atomic<int> detachCount{0};
thread_local bool attached = false;

}  // namespace

void ThreadAttach::AttachCurrentThread() {
    if (attached) return;
    attached = true;
    attachCount.fetch_add(1);
}

void ThreadAttach::DetachCurrentThread() {
    if (!attached) return;
    attached = false;
    detachCount.fetch_add(1);
}

bool ThreadAttach::IsCurrentThreadAttached() { return attached; }
int ThreadAttach::AttachCount() { return attachCount.load(); }
int ThreadAttach::DetachCount() { return detachCount.load(); }

}  // namespace android
