#pragma once
// BX::Util::ArrayUtil: the growth rule shared by the step-routine pool and the heaps
// (4, then doubling up to 512, then steps of 256), the reallocation that follows it,
// and a swap.
#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace BX::Util {

class ArrayUtil {
public:
    // 4 for a capacity of 0 or less, twice it up to 256, +256 above; never below
    // minCapacity. Saturates at INT_MAX instead of overflowing.
    static constexpr int EnsureCapacity(int capacity, int minCapacity) {
        int grown;
        if (capacity <= 0) {
            grown = 4;
        } else if (capacity <= 256) {
            grown = capacity * 2;
        } else {
            grown = capacity > INT_MAX - 256 ? INT_MAX : capacity + 256;
        }
        return grown < minCapacity ? minCapacity : grown;
    }

    // Replaces the array by one of EnsureCapacity(old length, minCapacity) elements:
    // the old elements at the front, default values after them.
    template <class T>
    static void AllocMore(std::vector<T>& sourceArray, int minCapacity) {
        const int length = static_cast<int>(std::min<size_t>(sourceArray.size(), INT_MAX));
        sourceArray.resize(static_cast<size_t>(EnsureCapacity(length, minCapacity)));
    }

    template <class T>
    static void Swap(T& left, T& right) {
        using std::swap;
        swap(left, right);
    }
};

}  // namespace BX::Util
