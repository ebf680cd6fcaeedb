#pragma once
// BXQueryExtension: ordering a sequence by a key, stable in both directions.
#include <algorithm>
#include <iterator>
#include <vector>

class BXQueryExtension {
public:
    // The elements ordered by selector(element), ascending or descending; equal keys
    // keep their order in the source.
    template <class Range, class Selector>
    static auto Order(const Range& source, Selector selector, bool ascending) {
        using T = std::decay_t<decltype(*std::begin(source))>;
        std::vector<T> out(std::begin(source), std::end(source));
        if (ascending) {
            std::stable_sort(out.begin(), out.end(), [&](const T& a, const T& b) { return selector(a) < selector(b); });
        } else {
            std::stable_sort(out.begin(), out.end(), [&](const T& a, const T& b) { return selector(b) < selector(a); });
        }
        return out;
    }
};
