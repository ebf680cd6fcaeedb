/*
 * Forwards each call to one ObjectPool that is private to this code and shared by its callers.
 */
#include "foundation/pools/ByteBufferPool.h"

#include "foundation/pools/ObjectPool.h"

namespace BX::Pool {
namespace {

// Guarded by ByteBufferPool::poolLock, which its callers hold.
ObjectPool<Buffer::ByteBuffer>& Pool() {
    // Made on the first call, with no creator or actions: new buffers are default-constructed, and
    // nothing resets a buffer on its way in or out.
    static ObjectPool<Buffer::ByteBuffer> pool;
    return pool;
}

}  // namespace

std::recursive_mutex ByteBufferPool::poolLock;

std::unique_ptr<Buffer::ByteBuffer> ByteBufferPool::Get() { return Pool().Get(); }

void ByteBufferPool::Release(std::unique_ptr<Buffer::ByteBuffer> toRelease) {
    Pool().Release(std::move(toRelease));
}

int ByteBufferPool::Capacity() { return Pool().Capacity(); }
int ByteBufferPool::ActiveCount() { return Pool().ActiveCount(); }
int ByteBufferPool::InactiveCount() { return Pool().InactiveCount(); }

}  // namespace BX::Pool
