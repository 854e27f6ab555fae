#pragma once
// The journal frame of each device that failed in the runs before, and in how
// many of them in a row: a frame that never reads is passed over once it
// failed in kRunsBeforePassingOver runs in a row, so that it stops no later
// read. Kept for the archiver's life, shared by its threads.

#include <map>
#include <mutex>

namespace ArchiverService {

class FailingFrames {
public:
    static const int kRunsBeforePassingOver = 3;

    struct Failing {
        int frame = -1;
        int runs = 0;
    };

    // The frame a run of device `sn` is to pass over; -1: none.
    int ToPassOver(int sn) const;
    // A run of device `sn` ended: `failedFrame` failed in it (-1: none did).
    // Returns what is known now.
    Failing RunEnded(int sn, int failedFrame);

private:
    mutable std::mutex mutex_;
    std::map<int, Failing> failing_;
};

}  // namespace ArchiverService
