#pragma once
// BX::DataStructure::SimpleDict<T>: a small map from 32-bit keys to values in two
// parallel arrays. Lookups scan from slot 0 (the first equal key wins) until Sort()
// orders the keys; then they binary-search (any equal key may win) until the next
// Add. Keys may repeat. One thread per instance.
#include <climits>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "foundation/debug/Debug.h"

namespace BX::DataStructure {

template <class T>
class SimpleDict {
public:
    // A negative capacity is logged and taken as 0.
    explicit SimpleDict(int capticy = 5) {
        if (capticy < 0) {
            Debug::LogErrorFormat("[SimpleDict] negative capacity {0}, using 0", capticy);
            capticy = 0;
        }
        arr.resize(static_cast<size_t>(capticy));
        key.resize(static_cast<size_t>(capticy));
    }

    int Count() const { return count; }
    int Capticy() const { return static_cast<int>(key.size()); }
    bool Sorted() const { return sorted; }

    // Appends the pair, doubling both arrays first when full. A dictionary made with
    // capacity 0 grows to 4 (doubling 0 would leave no room).
    void Add(int32_t k, T v) {
        if (count == Capticy()) {
            if (count == INT_MAX) {
                Debug::LogError("[SimpleDict] full, pair dropped");
                return;
            }
            const int grown = count == 0 ? 4 : (count > INT_MAX / 2 ? INT_MAX : count * 2);
            arr.resize(static_cast<size_t>(grown));
            key.resize(static_cast<size_t>(grown));
        }
        key[static_cast<size_t>(count)] = k;
        arr[static_cast<size_t>(count)] = std::move(v);
        ++count;
        sorted = false;
    }

    // The value in slot index (a position, not a key); slots from Count() up to
    // Capticy() hold the empty value. Throws std::out_of_range outside the arrays.
    const T& Get(int index) const {
        if (index < 0 || index >= Capticy()) throw std::out_of_range("SimpleDict::Get: index outside the arrays");
        return arr[static_cast<size_t>(index)];
    }

    void Sort() {
        HeapSort();
        sorted = true;
    }

    bool Contains(int32_t k) const { return Find(k) >= 0; }

    // The value of the key, or false and the empty value.
    bool TryGetValue(int32_t k, T& v) const {
        const int slot = Find(k);
        if (slot < 0) {
            v = T{};
            return false;
        }
        v = arr[static_cast<size_t>(slot)];
        return true;
    }

    // Empties the used slots; the sorted mark stays as it was.
    void Clear() {
        for (int i = 0; i < count; ++i) {
            key[static_cast<size_t>(i)] = 0;
            arr[static_cast<size_t>(i)] = T{};
        }
        count = 0;
    }

private:
    int Find(int32_t k) const {
        if (sorted) {
            int lo = 0;
            int hi = count - 1;
            while (lo <= hi) {
                const int mid = lo + (hi - lo) / 2;
                const int32_t m = key[static_cast<size_t>(mid)];
                if (m == k) return mid;
                if (m < k) lo = mid + 1; else hi = mid - 1;
            }
            return -1;
        }
        for (int i = 0; i < count; ++i) {
            if (key[static_cast<size_t>(i)] == k) return i;
        }
        return -1;
    }

    void SwapSlots(size_t a, size_t b) {
        std::swap(key[a], key[b]);
        std::swap(arr[a], arr[b]);
    }

    void SiftDown(size_t root, size_t end) {
        for (;;) {
            size_t child = 2 * root + 1;
            if (child >= end) return;
            if (child + 1 < end && key[child] < key[child + 1]) ++child;
            if (!(key[root] < key[child])) return;
            SwapSlots(root, child);
            root = child;
        }
    }

    // In place over both arrays, no allocation; unstable, as the lookups allow.
    void HeapSort() {
        const auto n = static_cast<size_t>(count);
        if (n < 2) return;
        for (size_t i = n / 2; i-- > 0;) SiftDown(i, n);
        for (size_t end = n - 1; end > 0; --end) {
            SwapSlots(0, end);
            SiftDown(0, end);
        }
    }

    bool sorted = false;
    std::vector<T> arr;
    std::vector<int32_t> key;
    int count = 0;
};

}  // namespace BX::DataStructure
