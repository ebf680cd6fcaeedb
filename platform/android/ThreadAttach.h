#pragma once
// Attaching a background thread to the Android runtime, as every thread that may call
// into it must be while it runs (the network receive threads attach when they start
// and detach when they end). The stand-in has no virtual machine to attach to: it
// records the calls, so tests can see that every attach has its detach.
namespace android {

class ThreadAttach {
public:
    // Attaches the calling thread; a second attach of an attached thread is a no-op.
    static void AttachCurrentThread();
    // Detaches the calling thread; a thread that is not attached is left alone.
    static void DetachCurrentThread();
    static bool IsCurrentThreadAttached();

    // Effective calls since the process started, and the threads attached right now.
    static int AttachCount();
    static int DetachCount();
    static int AttachedThreads() { return AttachCount() - DetachCount(); }
};

// Attaches for its lifetime: the detach runs on every way out of the thread's body.
class ScopedThreadAttach {
public:
    ScopedThreadAttach() { ThreadAttach::AttachCurrentThread(); }
    ~ScopedThreadAttach() { ThreadAttach::DetachCurrentThread(); }
    ScopedThreadAttach(const ScopedThreadAttach&) = delete;
    ScopedThreadAttach& operator=(const ScopedThreadAttach&) = delete;
};

}  // namespace android
