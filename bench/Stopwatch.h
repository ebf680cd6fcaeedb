#pragma once
// Wall time of one call, for benchmarks that time parts of an iteration themselves.
#include <chrono>

namespace bench {

template <class Fn>
double Nanoseconds(Fn&& fn) {
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace bench
