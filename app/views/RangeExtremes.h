#pragma once
// The lowest and highest of any run of a long list of values in a few
// hundred steps, whatever the run's length: the list is kept in blocks of 64
// and of 4096 values with each block's extremes known, so a run is scanned
// element by element only at its two ends.

#include <cstddef>
#include <vector>

class RangeExtremes {
public:
    RangeExtremes() = default;
    // Keeps a pointer to `values`, which must outlive this and not change.
    explicit RangeExtremes(const std::vector<double>& values);

    // The index of the first lowest and of the first highest value of
    // [begin, end), which must not be empty. Values that are no numbers are
    // passed over unless the whole run is such.
    void find(size_t begin, size_t end, size_t& lowest, size_t& highest) const;

private:
    struct Block {
        size_t lowest;
        size_t highest;
    };
    void fold(const Block& block, size_t& lowest, size_t& highest) const;
    void scan(size_t begin, size_t end, size_t& lowest, size_t& highest) const;

    const std::vector<double>* values_ = nullptr;
    std::vector<Block> small_;  // blocks of 64 values
    std::vector<Block> large_;  // blocks of 4096 values
};
