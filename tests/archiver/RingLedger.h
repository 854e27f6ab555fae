#pragma once
// The records a simulated logger's ring holds, slot by slot, and those the
// archiver's clear command took off it: what a test asks of the records the
// database holds after runs that raced the logger.

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "tests/archiver/ArchiverFixture.h"

namespace ArchiverTests {

// Which record sits in which slot of the logger's ring, and which records the
// archiver's clear command took off it.
class Ledger {
public:
    // `request`: the request of the run being answered when the record was
    // written; 0 between runs.
    void Written(int record, uint32_t slot, size_t request)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        live_[slot] = {record, request};
    }
    // A clear: the session's records are off the logger. The archiver's command
    // came after `requestsBefore` requests of its run: what was written once
    // the last of them was answered lies in the command's own window.
    void Cleared(bool byArchiver, size_t requestsBefore)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (byArchiver) {
            for (const auto& entry : live_) {
                if (requestsBefore > 0 && entry.second.second == requestsBefore)
                    inWindow_.push_back(entry.second.first);
                else
                    erasedByArchiver_.push_back(entry.second.first);
            }
        }
        live_.clear();
    }
    // A new run: requests are counted from 1 again.
    void NewRun()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& entry : live_)
            entry.second.second = 0;
    }
    // The current session's records on the ring, oldest slot first.
    Ints OnRing() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Ints records;
        for (const auto& entry : live_)
            records.push_back(entry.second.first);
        std::sort(records.begin(), records.end());
        return records;
    }
    Ints ErasedByArchiver() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return erasedByArchiver_;
    }
    Ints InWindow() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return inWindow_;
    }

private:
    mutable std::mutex mutex_;
    std::map<uint32_t, std::pair<int, size_t>> live_;  // slot: record, request
    Ints erasedByArchiver_;
    Ints inWindow_;
};

}  // namespace ArchiverTests
