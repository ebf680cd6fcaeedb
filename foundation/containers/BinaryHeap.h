#pragma once
// BX::DataStructure::MinHeap<T> and MaxHeap<T>: binary heaps over an array that grows
// by ArrayUtil::EnsureCapacity. The children of slot i are 2i + 1 and 2i + 2; on a
// tie the left child is taken and an element stops beside an equal one. Peek and Pop
// on an empty heap throw std::out_of_range. T needs operator<. One thread per instance.
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "foundation/containers/ArrayUtil.h"
#include "foundation/debug/Debug.h"

namespace BX::DataStructure {

// Before(a, b): a belongs nearer the top than b.
template <class T, class Before>
class BinaryHeap {
public:
    static constexpr int c_DefaultCapacity = 32;
    static constexpr int c_MinCapacity = 8;

    // A negative capacity is logged and taken as 0.
    explicit BinaryHeap(int capacity = c_DefaultCapacity) {
        if (capacity < 0) {
            Debug::LogErrorFormat("[Heap] negative capacity {0}, using 0", capacity);
            capacity = 0;
        }
        m_Elements.resize(static_cast<size_t>(capacity));
    }

    int Size() const { return m_Size; }
    int Capacity() const { return static_cast<int>(m_Elements.size()); }

    void Push(T value) {
        if (m_Size == Capacity()) Util::ArrayUtil::AllocMore(m_Elements, c_MinCapacity);
        m_Elements[static_cast<size_t>(m_Size)] = std::move(value);
        Rise(m_Size);
        ++m_Size;
    }

    const T& Peek() const {
        if (m_Size == 0) throw std::out_of_range("Heap::Peek: the heap is empty");
        return m_Elements[0];
    }

    T Pop() {
        if (m_Size == 0) throw std::out_of_range("Heap::Pop: the heap is empty");
        --m_Size;
        T result = std::move(m_Elements[0]);
        if (m_Size > 0) {
            m_Elements[0] = std::move(m_Elements[static_cast<size_t>(m_Size)]);
            Sink(0);
        }
        return result;
    }

    // Keeps the array.
    void Clear() { m_Size = 0; }

private:
    T& At(int i) { return m_Elements[static_cast<size_t>(i)]; }

    void Rise(int i) {
        while (i > 0) {
            const int p = (i - 1) / 2;
            if (!before_(At(i), At(p))) return;
            std::swap(At(i), At(p));
            i = p;
        }
    }

    void Sink(int i) {
        while (2 * i + 1 < m_Size) {
            int child = 2 * i + 1;
            if (child + 1 < m_Size && before_(At(child + 1), At(child))) ++child;
            if (!before_(At(child), At(i))) return;
            std::swap(At(i), At(child));
            i = child;
        }
    }

    std::vector<T> m_Elements;
    int m_Size = 0;
    [[no_unique_address]] Before before_;
};

template <class T>
using MinHeap = BinaryHeap<T, std::less<T>>;

template <class T>
using MaxHeap = BinaryHeap<T, std::greater<T>>;

}  // namespace BX::DataStructure
