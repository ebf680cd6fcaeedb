#pragma once
// UnpackTool: cuts the game server's byte stream into messages. Each frame is a 2-byte
// unsigned length (little-endian) and that many body bytes; reads need not follow frame
// borders. Complete messages wait, oldest first, in pooled ByteBuffers on a pending
// list of at most queueSize entries (beyond that the oldest is dropped and counted)
// until the main thread's pump takes them with PopMessages.
//
// Threads: UnpackMessage runs on a transport's receive thread (and, for KCP, also on
// the main thread); PopMessages and CleanupMessages on the main thread; Clear on the
// thread that closes or resets the transport.
//
// Lock order: a transport's own locks (its state lock, the KCP engine lock) may be held
// when calling in; then listLock_; then ByteBufferPool::poolLock, innermost. The pool
// lock is never held when listLock_ is taken. UnpackMessage keeps one hold of the pool
// lock from the first buffer it needs to the end of the read (a few microseconds for a
// 4096-byte read), so a read of many small messages locks the pool once. Frames that lie
// whole inside one read are cut in one tight loop; only a frame split across reads goes
// through the head and body bookkeeping.
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

#include "foundation/pools/ByteBuffer.h"
#include "net/stream/MessageList.h"
#include "net/stream/MessageQueue.h"

namespace BX::Network::skynet {

class UnpackTool {
public:
    static constexpr int HEAD_SIZE = 2;

    explicit UnpackTool(int queueSize);
    // Returns the partly gathered message and every pending one to the pool.
    ~UnpackTool();
    UnpackTool(const UnpackTool&) = delete;
    UnpackTool& operator=(const UnpackTool&) = delete;

    // Consumes the first len bytes of buffer (at most buffer.size()); every message
    // they complete joins the pending list. A len of 0 or less does nothing.
    void UnpackMessage(std::span<const uint8_t> buffer, int len);

    // Refills list with every pending message, oldest first, and empties the pending
    // list (normally one swap of storage, whatever the count). Buffers still in list
    // are given back to the pool first: they would be lost otherwise.
    void PopMessages(MessageList& list);

    // Returns every buffer of list to the pool under one hold of the pool lock, then
    // empties it.
    static void CleanupMessages(MessageList& list);

    // Restarts the framing: the next byte is the first byte of a head. A partly
    // gathered message is dropped and its buffer returned to the pool; pending
    // messages stay for the next PopMessages.
    void Clear();

    // Reads the length head big-endian instead (nothing in the client sets it).
    void SetBigEdian(bool value);

    // Observers (each takes the list lock).
    int PendingCount() const;
    // Messages dropped because the pending list was full, since construction.
    uint64_t DroppedCount() const;
    // Head bytes still missing (2 or 1 while reading a head, 0 inside a body).
    int HeadNeed() const;
    // Body bytes still missing of the message being gathered.
    int BodyNeed() const;

private:
    int unpackFrames(const uint8_t* data, int from, int end);
    int unpackHead(std::span<const uint8_t> buffer, int from, int remain);
    int unpackBody(std::span<const uint8_t> buffer, int from, int remain);
    void gainHead(std::span<const uint8_t> head);
    void gainBody();
    int DecodeHead(const uint8_t* head) const;
    // Puts a complete message on the pending list, dropping the oldest beyond the cap.
    void Append(std::unique_ptr<Buffer::ByteBuffer> body);
    void dropBody();
    void HoldPool();

    mutable std::mutex listLock_;  // guards everything below; see the lock order above
    MessageQueue mMessageList;
    uint8_t mHead[HEAD_SIZE] = {0, 0};
    std::unique_ptr<Buffer::ByteBuffer> mBody;  // the message being gathered, or none
    int mBodyFrom = 0;
    int mHeadNeed = HEAD_SIZE;
    int mBodyNeed = 0;
    const int mQueueSize;
    bool mIsBigEdian = false;
    uint64_t mDropped = 0;
    std::unique_lock<std::recursive_mutex>* mPoolHold = nullptr;  // the pool hold of the running UnpackMessage
};

}  // namespace BX::Network::skynet
