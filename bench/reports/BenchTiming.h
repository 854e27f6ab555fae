#pragma once
// Timing helpers of the report benchmarks.

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace BenchTiming {

inline double Median(std::vector<double> runs)
{
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

// Wall-clock seconds of one run of `work`.
inline double Seconds(const std::function<void()>& work)
{
    const auto begin = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

}  // namespace BenchTiming
