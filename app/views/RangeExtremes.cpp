#include "app/views/RangeExtremes.h"

#include <algorithm>

namespace {

const size_t kSmall = 64;
const size_t kLarge = kSmall * kSmall;

}  // namespace

RangeExtremes::RangeExtremes(const std::vector<double>& values) : values_(&values)
{
    const size_t n = values.size();
    for (size_t begin = 0; begin < n; begin += kSmall) {
        Block block{begin, begin};
        scan(begin, std::min(n, begin + kSmall), block.lowest, block.highest);
        small_.push_back(block);
    }
    for (size_t first = 0; first < small_.size(); first += kSmall) {
        Block block = small_[first];
        for (size_t i = first + 1; i < std::min(small_.size(), first + kSmall); ++i)
            fold(small_[i], block.lowest, block.highest);
        large_.push_back(block);
    }
}

void RangeExtremes::fold(const Block& block, size_t& lowest, size_t& highest) const
{
    const std::vector<double>& v = *values_;
    // Comparisons with a value that is no number fail, so such a value is
    // replaced by the first number that comes along.
    if (v[block.lowest] < v[lowest] || (v[lowest] != v[lowest] && v[block.lowest] == v[block.lowest]))
        lowest = block.lowest;
    if (v[block.highest] > v[highest] || (v[highest] != v[highest] && v[block.highest] == v[block.highest]))
        highest = block.highest;
}

void RangeExtremes::scan(size_t begin, size_t end, size_t& lowest, size_t& highest) const
{
    for (size_t i = begin; i < end; ++i)
        fold(Block{i, i}, lowest, highest);
}

void RangeExtremes::find(size_t begin, size_t end, size_t& lowest, size_t& highest) const
{
    lowest = highest = begin;
    size_t i = begin;
    // Element by element up to a small block's start, block by block up to a
    // large block's start, then large blocks, and back down at the end; in
    // order, so that the first of equal extremes is kept.
    for (; i < end && i % kSmall != 0; ++i)
        fold(Block{i, i}, lowest, highest);
    for (; i + kSmall <= end && i % kLarge != 0; i += kSmall)
        fold(small_[i / kSmall], lowest, highest);
    for (; i + kLarge <= end; i += kLarge)
        fold(large_[i / kLarge], lowest, highest);
    for (; i + kSmall <= end; i += kSmall)
        fold(small_[i / kSmall], lowest, highest);
    scan(i, end, lowest, highest);
}
