#pragma once
// BX::DataStructure::IndexedPriorityQueue<T>: a min-queue whose elements are
// addressed by an integer index below Capacity(), so an element's value can change
// in place (Set) and the queue reorders around it. m_Heap names the index at each
// heap position, m_InverseHeap the heap position of each index. One thread per instance.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "foundation/containers/ArrayUtil.h"
#include "foundation/debug/Debug.h"

namespace BX::DataStructure {

template <class T>
class IndexedPriorityQueue {
public:
    static constexpr int c_DefaultCapacity = 32;
    static constexpr int c_MinCapacity = 8;

    // A negative capacity is logged and taken as 0.
    explicit IndexedPriorityQueue(int capacity = c_DefaultCapacity) {
        if (capacity < 0) {
            Debug::LogErrorFormat("[IndexedPriorityQueue] negative capacity {0}, using 0", capacity);
            capacity = 0;
        }
        m_Elements.resize(static_cast<size_t>(capacity));
        m_Heap.resize(static_cast<size_t>(capacity));
        m_InverseHeap.resize(static_cast<size_t>(capacity));
    }

    int Size() const { return m_Size; }
    int Capacity() const { return static_cast<int>(m_Elements.size()); }

    // Whether the index is in the queue now.
    bool Contains(int index) const {
        if (index < 0 || index >= Capacity()) return false;
        const int pos = m_InverseHeap[static_cast<size_t>(index)];
        return pos < m_Size && m_Heap[static_cast<size_t>(pos)] == index;
    }

    // Grows first when full. Throws std::out_of_range for an index outside
    // [0, Capacity()); an index already queued is refused with a logged error (a
    // second heap position for it would corrupt the order).
    void Enqueue(int index, T value) {
        if (m_Size == Capacity()) {
            Util::ArrayUtil::AllocMore(m_Elements, c_MinCapacity);
            Util::ArrayUtil::AllocMore(m_Heap, c_MinCapacity);
            Util::ArrayUtil::AllocMore(m_InverseHeap, c_MinCapacity);
        }
        CheckIndex(index, "Enqueue");
        if (Contains(index)) {
            Debug::LogErrorFormat("[IndexedPriorityQueue] index {0} is already queued", index);
            return;
        }
        Element(index) = std::move(value);
        HeapAt(m_Size) = index;
        Inverse(index) = m_Size;
        Rise(m_Size);
        ++m_Size;
    }

    // The smallest element, and its index.
    const T& Peek() const {
        if (m_Size == 0) throw std::out_of_range("IndexedPriorityQueue::Peek: the queue is empty");
        return m_Elements[static_cast<size_t>(m_Heap[0])];
    }
    int MinKey() const {
        if (m_Size == 0) throw std::out_of_range("IndexedPriorityQueue::MinKey: the queue is empty");
        return m_Heap[0];
    }

    T Dequeue() {
        if (m_Size == 0) throw std::out_of_range("IndexedPriorityQueue::Dequeue: the queue is empty");
        --m_Size;
        const int top = HeapAt(0);
        T result = std::move(Element(top));
        Element(top) = T{};
        const int moved = HeapAt(m_Size);
        HeapAt(0) = moved;
        Inverse(moved) = 0;
        Sink(0);
        return result;
    }

    // Stores the value and restores the order: rises when smaller than before,
    // sinks when greater. Throws std::out_of_range outside [0, Capacity()); an index
    // not in the queue is refused with a logged error (it has no heap position).
    void Set(int index, T value) {
        CheckIndex(index, "Set");
        if (!Contains(index)) {
            Debug::LogErrorFormat("[IndexedPriorityQueue] Set: index {0} is not queued", index);
            return;
        }
        const bool smaller = value < Element(index);
        const bool greater = Element(index) < value;
        Element(index) = std::move(value);
        if (smaller) Rise(Inverse(index));
        else if (greater) Sink(Inverse(index));
    }

    // The element of an index (the empty value when it is not queued). Throws
    // std::out_of_range outside [0, Capacity()).
    const T& operator[](int index) const {
        CheckIndex(index, "operator[]");
        return m_Elements[static_cast<size_t>(index)];
    }

    void Clear() {
        std::fill(m_Elements.begin(), m_Elements.end(), T{});
        std::fill(m_Heap.begin(), m_Heap.end(), 0);
        std::fill(m_InverseHeap.begin(), m_InverseHeap.end(), 0);
        m_Size = 0;
    }

private:
    void CheckIndex(int index, const char* operation) const {
        if (index < 0 || index >= Capacity())
            throw std::out_of_range(std::string("IndexedPriorityQueue::") + operation + ": index out of range");
    }

    T& Element(int index) { return m_Elements[static_cast<size_t>(index)]; }
    int& HeapAt(int pos) { return m_Heap[static_cast<size_t>(pos)]; }
    int& Inverse(int index) { return m_InverseHeap[static_cast<size_t>(index)]; }
    bool Less(int posA, int posB) { return Element(HeapAt(posA)) < Element(HeapAt(posB)); }

    void SwapPositions(int a, int b) {
        std::swap(HeapAt(a), HeapAt(b));
        Inverse(HeapAt(a)) = a;
        Inverse(HeapAt(b)) = b;
    }

    void Rise(int i) {
        while (i > 0) {
            const int p = (i - 1) / 2;
            if (!Less(i, p)) return;
            SwapPositions(i, p);
            i = p;
        }
    }

    void Sink(int i) {
        while (2 * i + 1 < m_Size) {
            int child = 2 * i + 1;
            if (child + 1 < m_Size && Less(child + 1, child)) ++child;
            if (!Less(child, i)) return;
            SwapPositions(i, child);
            i = child;
        }
    }

    std::vector<T> m_Elements;
    std::vector<int> m_Heap;
    std::vector<int> m_InverseHeap;
    int m_Size = 0;
};

}  // namespace BX::DataStructure
