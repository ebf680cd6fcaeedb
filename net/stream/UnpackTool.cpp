#include "net/stream/UnpackTool.h"

#include <algorithm>
#include <cstring>

#include "foundation/pools/ByteBufferPool.h"
#include "net/codec/BigEndian.h"
#include "net/codec/LittleEndian.h"

namespace BX::Network::skynet {

using Pool::ByteBufferPool;

namespace {

// memcpy for bodies of any size, with the small ones (the common game message) copied
// inline as two overlapping fixed-size moves: for them a library call costs more than
// the copy. Every move stays inside [0, n) of both ranges.
template <size_t kMove>
inline void CopyOverlapping(uint8_t* to, const uint8_t* from, size_t n) {
    std::memcpy(to, from, kMove);
    std::memcpy(to + n - kMove, from + n - kMove, kMove);
}

inline void CopyBody(uint8_t* to, const uint8_t* from, size_t n) {
    if (n > 64) {
        std::memcpy(to, from, n);
    } else if (n > 32) {
        CopyOverlapping<32>(to, from, n);
    } else if (n > 16) {
        CopyOverlapping<16>(to, from, n);
    } else if (n >= 8) {
        CopyOverlapping<8>(to, from, n);
    } else if (n >= 4) {
        CopyOverlapping<4>(to, from, n);
    } else {
        for (size_t i = 0; i < n; ++i) to[i] = from[i];
    }
}

}  // namespace

UnpackTool::UnpackTool(int queueSize) : mQueueSize(std::max(queueSize, 1)) {}

UnpackTool::~UnpackTool() {
    std::lock_guard<std::mutex> list(listLock_);
    std::lock_guard<std::recursive_mutex> pool(ByteBufferPool::poolLock);
    if (mBody) ByteBufferPool::Release(std::move(mBody));
    while (!mMessageList.Empty()) ByteBufferPool::Release(mMessageList.PopFront());
}

void UnpackTool::UnpackMessage(std::span<const uint8_t> buffer, int len) {
    if (len <= 0) return;
    const int end = static_cast<int>(std::min(static_cast<size_t>(len), buffer.size()));
    std::lock_guard<std::mutex> lock(listLock_);
    // The pool lock is taken at the first message this read completes or starts and
    // kept to the end of the read: one hold per read instead of one per message.
    std::unique_lock<std::recursive_mutex> poolHold(ByteBufferPool::poolLock, std::defer_lock);
    mPoolHold = &poolHold;
    int from = 0;
    while (from < end) {
        if (mHeadNeed == HEAD_SIZE) from = unpackFrames(buffer.data(), from, end);
        if (from == end) break;
        from = mHeadNeed > 0 ? unpackHead(buffer, from, end - from) : unpackBody(buffer, from, end - from);
    }
    mPoolHold = nullptr;
}

// Every frame that lies whole inside the read, head and body, in one loop without the
// partial-read bookkeeping: a read of small messages is mostly nothing else. Returns
// where the first frame that runs past the read begins.
inline int UnpackTool::unpackFrames(const uint8_t* data, int from, int end) {
    while (end - from >= HEAD_SIZE) {
        const int length = DecodeHead(data + from);
        if (end - from - HEAD_SIZE < length) break;
        HoldPool();
        auto body = ByteBufferPool::Get();
        body->EnsureDataLength(length);  // 0..65535, always accepted
        CopyBody(body->Data().data(), data + from + HEAD_SIZE, static_cast<size_t>(length));
        Append(std::move(body));
        from += HEAD_SIZE + length;
    }
    return from;
}

inline int UnpackTool::DecodeHead(const uint8_t* head) const {
    const std::span<const uint8_t, HEAD_SIZE> bytes(head, HEAD_SIZE);
    return mIsBigEdian ? BigEndian::decode16u(bytes, 0) : LittleEndian::decode16u(bytes, 0);
}

inline void UnpackTool::Append(std::unique_ptr<Buffer::ByteBuffer> body) {
    mMessageList.PushBack(std::move(body));
    if (mMessageList.Size() > static_cast<size_t>(mQueueSize)) {
        HoldPool();
        ByteBufferPool::Release(mMessageList.PopFront());
        ++mDropped;
    }
}

inline void UnpackTool::HoldPool() {
    if (!mPoolHold->owns_lock()) mPoolHold->lock();
}

int UnpackTool::unpackHead(std::span<const uint8_t> buffer, int from, int remain) {
    if (mHeadNeed == HEAD_SIZE && remain >= HEAD_SIZE) {
        // The whole head is in this read: decode it in place.
        gainHead(buffer.subspan(static_cast<size_t>(from), HEAD_SIZE));
        return from + HEAD_SIZE;
    }
    const int n = std::min(mHeadNeed, remain);
    for (int i = 0; i < n; ++i) mHead[HEAD_SIZE - mHeadNeed + i] = buffer[static_cast<size_t>(from + i)];
    mHeadNeed -= n;
    if (mHeadNeed == 0) gainHead(std::span<const uint8_t>(mHead, HEAD_SIZE));
    return from + n;
}

void UnpackTool::gainHead(std::span<const uint8_t> head) {
    mHeadNeed = 0;
    const int length = DecodeHead(head.data());
    mBodyNeed = length;
    HoldPool();
    if (mBody) ByteBufferPool::Release(std::move(mBody));  // cannot happen between messages; never leak one
    mBody = ByteBufferPool::Get();
    mBody->EnsureDataLength(length);  // 0..65535, always accepted
    mBodyFrom = 0;
    if (length == 0) gainBody();
}

int UnpackTool::unpackBody(std::span<const uint8_t> buffer, int from, int remain) {
    const int n = std::min(mBodyNeed, remain);
    std::memcpy(mBody->Data().data() + mBodyFrom, buffer.data() + from, static_cast<size_t>(n));
    mBodyFrom += n;
    mBodyNeed -= n;
    if (mBodyNeed == 0) gainBody();
    return from + n;
}

void UnpackTool::gainBody() {
    Append(std::move(mBody));
    mHeadNeed = HEAD_SIZE;
}

void UnpackTool::dropBody() {
    if (!mBody) return;
    std::lock_guard<std::recursive_mutex> pool(ByteBufferPool::poolLock);
    ByteBufferPool::Release(std::move(mBody));
}

void UnpackTool::PopMessages(MessageList& list) {
    CleanupMessages(list);
    std::lock_guard<std::mutex> lock(listLock_);
    mMessageList.TakeAll(list.Items());
}

void UnpackTool::CleanupMessages(MessageList& list) {
    auto& items = list.Items();
    if (items.empty()) return;
    {
        std::lock_guard<std::recursive_mutex> pool(ByteBufferPool::poolLock);
        for (auto& buffer : items) ByteBufferPool::Release(std::move(buffer));
    }
    items.clear();
}

void UnpackTool::Clear() {
    std::lock_guard<std::mutex> lock(listLock_);
    mHeadNeed = HEAD_SIZE;
    mBodyNeed = 0;
    mBodyFrom = 0;
    dropBody();
}

void UnpackTool::SetBigEdian(bool value) {
    std::lock_guard<std::mutex> lock(listLock_);
    mIsBigEdian = value;
}

int UnpackTool::PendingCount() const {
    std::lock_guard<std::mutex> lock(listLock_);
    return static_cast<int>(mMessageList.Size());
}

uint64_t UnpackTool::DroppedCount() const {
    std::lock_guard<std::mutex> lock(listLock_);
    return mDropped;
}

int UnpackTool::HeadNeed() const {
    std::lock_guard<std::mutex> lock(listLock_);
    return mHeadNeed;
}

int UnpackTool::BodyNeed() const {
    std::lock_guard<std::mutex> lock(listLock_);
    return mBodyNeed;
}

}  // namespace BX::Network::skynet
