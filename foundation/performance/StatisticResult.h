#pragma once
// BX::StatisticResult: the figures of one interval of frame statistics, copied out whole
// by PerformanceManager::getStatisticResult(). Rates and shares are single-precision
// divisions of the interval's counters; an interval without frames or samples gives
// NaN shares (0 / 0), as the scripts expect.
#include <cstdint>

namespace BX {

struct StatisticResult {
    int64_t slowSampleCount = 0;  // memory and CPU samples in the interval
    int64_t fpsSampleCount = 0;   // frames in the interval
    float intervalTime = 0;       // seconds of real time
    float shutterTime = 0;        // summed duration of the janky frames, seconds
    float avgFPS = 0;
    float fps18p = 0;  // share of frames whose own rate was 18 or more
    float fps25p = 0;  // share of frames whose own rate was 25 or more
    int64_t junk = 0;     // janky frames of both kinds
    int64_t bigJunk = 0;  // big janky frames
    float shutter = 0;    // share of the interval spent in janky frames
    float avgCPU = 0;
    float cpu60p = 0;  // share of samples with a CPU load value of 60 or less
    float cpu80p = 0;  // share of samples with a CPU load value of 80 or less
    float avgMem = 0;   // mean reserved memory, MiB
    float peakMem = 0;  // largest reserved memory sampled, MiB

    void clearValue() { *this = StatisticResult{}; }
};

}  // namespace BX
