#pragma once
// BX::Pool::ByteBufferPool: the shared pool of message buffers, used by the main
// thread and the network receive threads. It does not lock itself: every caller
// holds poolLock around each Get and Release (a batch of releases may share one
// hold). A buffer comes back with the length and bytes it had when released.
#include <memory>
#include <mutex>

#include "foundation/pools/ByteBuffer.h"

namespace BX::Pool {

class ByteBufferPool {
public:
    // Lock order: innermost lock of the system. Take it last (receive threads take
    // it inside their socket and unpacker locks) and take no other lock while
    // holding it. Re-entrant, so a holder may call code that takes it again.
    static std::recursive_mutex poolLock;

    // Callers hold poolLock.
    static std::unique_ptr<Buffer::ByteBuffer> Get();
    static void Release(std::unique_ptr<Buffer::ByteBuffer> toRelease);

    // The pool's counters (callers hold poolLock).
    static int Capacity();
    static int ActiveCount();
    static int InactiveCount();
};

}  // namespace BX::Pool
