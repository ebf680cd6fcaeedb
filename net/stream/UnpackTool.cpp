#include "net/stream/UnpackTool.h"

#include <algorithm>
#include <cstring>

#include "foundation/pools/ByteBufferPool.h"
#include "net/codec/BigEndian.h"
#include "net/codec/LittleEndian.h"

namespace BX::Network::skynet {

using Pool::ByteBufferPool;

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
        from = mHeadNeed > 0 ? unpackHead(buffer, from, end - from) : unpackBody(buffer, from, end - from);
    }
    mPoolHold = nullptr;
}

void UnpackTool::HoldPool() {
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
    const int length = mIsBigEdian ? BigEndian::decode16u(head, 0) : LittleEndian::decode16u(head, 0);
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
    mMessageList.PushBack(std::move(mBody));
    if (mMessageList.Size() > static_cast<size_t>(mQueueSize)) {
        HoldPool();
        ByteBufferPool::Release(mMessageList.PopFront());
        ++mDropped;
    }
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
    auto& items = list.Items();
    while (!mMessageList.Empty()) items.push_back(mMessageList.PopFront());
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
