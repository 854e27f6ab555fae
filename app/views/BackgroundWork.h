#pragma once
// Long reads and computations off the GUI thread: the work runs on a thread
// of its own while the GUI thread goes on painting and running its timers
// (the operator's input is dropped, as under a modal progress notice), and
// the call returns when the work is done. One piece of work at a time per caller; the
// work must touch no widget. When the application quits meanwhile, the work is
// asked to stop (app/reports/ComputationStop.h) instead of being waited out,
// and the call returns as soon as it has.

#include <functional>

// Runs `work` as above; an exception it throws is thrown again here. Without
// an application object the work runs directly.
void runInBackground(const std::function<void()>& work);
// Whether the application's thread waits in runInBackground now (asked on
// that thread): what the operator asks meanwhile waits for the work.
bool waitingForBackgroundWork();
// What ends the waits of work that is no longer wanted, where the stop above
// cannot reach (a long database call): run, until the work has ended, when
// the application quits while work runs. The program sets it; none unless set.
void setBackgroundWorkInterrupt(std::function<void()> interrupt);

// Lets events through during a long loop of the GUI thread: at the first poll
// and then whenever `intervalMs` have passed since the last, so a loop over
// millions of items pays for the clock only.
class EventPump {
public:
    explicit EventPump(int intervalMs = 40);
    void poll();

private:
    int intervalMs_;
    long long last_ = -1;
};
