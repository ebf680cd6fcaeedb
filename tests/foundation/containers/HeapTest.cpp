/*
 * Checks pop order, growth and failure behaviour of two binary heaps and of a priority queue whose
 * values are filed under integer indices. The heap tests push values and empty the heap through
 * one helper, so the pop order itself is compared. The queue tests follow which index stands at
 * the top while values are dequeued, changed or refused. Bad indices and empty containers are
 * expected to throw, while a refused enqueue or set is only logged, and a log capture made just
 * before those calls counts the errors.
 */
#include "foundation/containers/BinaryHeap.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "foundation/containers/IndexedPriorityQueue.h"
#include "platform/engine/Log.h"

using BX::DataStructure::IndexedPriorityQueue;
using BX::DataStructure::MaxHeap;
using BX::DataStructure::MinHeap;

namespace {
// Pops until the size is 0, so the heap the caller passed is empty afterwards; testing the size
// first keeps Pop from throwing.
template <class Heap>
std::vector<int> Drain(Heap& heap) {
    std::vector<int> out;
    while (heap.Size() > 0) out.push_back(heap.Pop());
    return out;
}
}  // namespace

TEST(Heap, MinAndMaxPopInOrder) {
    MinHeap<int> mn;
    MaxHeap<int> mx;
    for (int v : {5, 1, 4, 1}) {
        mn.Push(v);
        mx.Push(v);
    }
    EXPECT_EQ(mn.Peek(), 1);
    EXPECT_EQ(mx.Peek(), 5);
    EXPECT_EQ(Drain(mn), (std::vector<int>{1, 1, 4, 5}));
    EXPECT_EQ(Drain(mx), (std::vector<int>{5, 4, 1, 1}));
}

TEST(Heap, GrowsByTheSharedRuleAndClearKeepsTheArray) {
    MinHeap<int> heap(2);
    EXPECT_EQ(heap.Capacity(), 2);
    // Falling values make each push a new minimum that has to rise to the root; the last one, 1,
    // is what Pop returns below.
    for (int v = 20; v > 0; --v) heap.Push(v);
    EXPECT_EQ(heap.Capacity(), 32);  // 2 -> 8 (minimum) -> 16 -> 32
    EXPECT_EQ(heap.Size(), 20);
    EXPECT_EQ(heap.Pop(), 1);
    heap.Clear();
    EXPECT_EQ(heap.Size(), 0);
    EXPECT_EQ(heap.Capacity(), 32);

    MaxHeap<int> zero(0);
    zero.Push(3);
    EXPECT_EQ(zero.Capacity(), 8);
}

TEST(Heap, EmptyPeekAndPopThrowOutOfRange) {
    MinHeap<int> mn;
    MaxHeap<int> mx;
    EXPECT_THROW(mn.Peek(), std::out_of_range);
    EXPECT_THROW(mn.Pop(), std::out_of_range);
    EXPECT_THROW(mx.Pop(), std::out_of_range);
    mn.Push(1);
    mn.Pop();
    EXPECT_THROW(mn.Pop(), std::out_of_range);
}

TEST(IndexedPriorityQueue, DequeuesSmallestAndTracksIndices) {
    IndexedPriorityQueue<int> q(4);
    q.Enqueue(0, 50);
    q.Enqueue(1, 10);
    q.Enqueue(2, 30);
    q.Enqueue(3, 20);
    EXPECT_EQ(q.Peek(), 10);
    EXPECT_EQ(q.MinKey(), 1);
    EXPECT_EQ(q[2], 30);
    EXPECT_EQ(q.Dequeue(), 10);
    EXPECT_EQ(q[1], 0) << "the dequeued slot is cleared";
    EXPECT_FALSE(q.Contains(1));
    EXPECT_EQ(q.MinKey(), 3);

    q.Set(0, 5);  // smaller: rises to the top
    EXPECT_EQ(q.MinKey(), 0);
    q.Set(0, 40);  // greater: sinks
    EXPECT_EQ(q.MinKey(), 3);
    q.Set(3, 20);  // tie: stays
    EXPECT_EQ(q.MinKey(), 3);

    std::vector<int> order;
    while (q.Size() > 0) {
        // The index has to be read before Dequeue, which returns the value and removes the entry.
        order.push_back(q.MinKey());
        q.Dequeue();
    }
    // Left in the queue are 20 at index 3, 30 at index 2 and 40 at index 0, hence this order.
    EXPECT_EQ(order, (std::vector<int>{3, 2, 0}));
}

TEST(IndexedPriorityQueue, GrowsWhenFullAndClearZeroes) {
    IndexedPriorityQueue<int> q(2);
    q.Enqueue(0, 3);
    q.Enqueue(1, 2);
    q.Enqueue(7, 1);  // full: grows to 8 before the index is checked
    EXPECT_EQ(q.Capacity(), 8);
    EXPECT_EQ(q.MinKey(), 7);
    q.Clear();
    EXPECT_EQ(q.Size(), 0);
    EXPECT_EQ(q[7], 0);
    EXPECT_THROW(q.Peek(), std::out_of_range);
}

TEST(IndexedPriorityQueue, BadIndicesAndEmptyQueueFail) {
    IndexedPriorityQueue<int> q(4);
    EXPECT_THROW(q.Dequeue(), std::out_of_range);
    EXPECT_THROW(q.MinKey(), std::out_of_range);
    EXPECT_THROW(q.Peek(), std::out_of_range);
    EXPECT_THROW(q.Set(-1, 1), std::out_of_range);
    EXPECT_THROW(q.Set(4, 1), std::out_of_range);
    EXPECT_THROW(q[4], std::out_of_range);
    // The queue is not full, so it does not grow and index 4 stays outside 0 to 3; index 7 was
    // accepted above only because growth came first.
    EXPECT_THROW(q.Enqueue(4, 1), std::out_of_range);
    EXPECT_EQ(q.Size(), 0);
}

TEST(IndexedPriorityQueue, RepeatedEnqueueAndSetOfAnAbsentIndexAreRefused) {
    IndexedPriorityQueue<int> q(4);
    q.Enqueue(1, 10);
    q.Enqueue(2, 20);
    engine::LogCapture cap;
    // Index 1 is already queued and index 3 is not. Had either call been taken, its value of 1 or
    // 0 would come out before 10.
    q.Enqueue(1, 1);
    q.Set(3, 0);
    EXPECT_EQ(cap.Errors().size(), 2u);
    EXPECT_EQ(q.Size(), 2);
    EXPECT_EQ(q.Dequeue(), 10);
    EXPECT_EQ(q.Dequeue(), 20);
}
