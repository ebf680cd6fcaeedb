#pragma once
// BXListExtension: small helpers on lists (std::vector). Main thread only (GetRandom
// draws from the engine's generator).
#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/engine/Random.h"

class BXListExtension {
public:
    // Appends the value unless the list already holds an equal one.
    template <class T>
    static void AddUnique(std::vector<T>& list, const T& value) {
        if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
    }

    // An element drawn uniformly by the engine's generator; the empty value for an
    // empty list. The second argument is not used.
    template <class T>
    static T GetRandom(const std::vector<T>& list, const T& /*unused*/ = T{}) {
        if (list.empty()) return T{};
        const int count = static_cast<int>(std::min<size_t>(list.size(), 0x7FFFFFFF));
        return list[static_cast<size_t>(engine::Random::Range(0, count))];
    }

    // Removes and returns the last element. Throws std::out_of_range for an empty list.
    template <class T>
    static T Pop(std::vector<T>& list) {
        if (list.empty()) throw std::out_of_range("BXListExtension::Pop: the list is empty");
        T last = std::move(list.back());
        list.pop_back();
        return last;
    }
};
