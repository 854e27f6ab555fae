#include "database/firebird/LiveAttachments.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <set>
#include <thread>
#include <vector>

namespace Vaultra {
namespace Fb {

namespace {

std::mutex& Mutex()
{
    static std::mutex mutex;
    return mutex;
}

std::set<CancellableCalls*>& Live()
{
    static std::set<CancellableCalls*> live;
    return live;
}

// Numbers calls across every attachment, so that an abort due for one never
// meets another call, even of an attachment made where a gone one was.
std::atomic<unsigned long> callNumbers{0};

std::atomic<long long> abortDelayMs{LiveAttachments::kAbortDelay.count()};

// Aborts, from a thread of its own, the cancelled calls still running when
// their time is up. Never destroyed: attachments may cancel while the
// library unloads.
class AbortWatch {
public:
    static AbortWatch& Instance()
    {
        static auto* watch = new AbortWatch;
        return *watch;
    }

    void Add(CancellableCalls* calls, unsigned long call)
    {
        const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(abortDelayMs.load());
        std::lock_guard<std::mutex> lock(mutex_);
        due_.push_back({calls, call, due});
        if (!started_) {
            started_ = true;
            std::thread([this] { Run(); }).detach();
        }
        changed_.notify_all();
    }

private:
    struct Due {
        CancellableCalls* calls;
        unsigned long call;
        std::chrono::steady_clock::time_point at;
    };

    void Run()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            if (due_.empty()) {
                changed_.wait(lock);
                continue;
            }
            // A copy: the list may grow, and move, while this waits.
            const auto next =
                std::min_element(due_.begin(), due_.end(), [](const Due& a, const Due& b) { return a.at < b.at; })->at;
            if (changed_.wait_until(lock, next) == std::cv_status::no_timeout)
                continue;
            std::vector<Due> ripe;
            const auto now = std::chrono::steady_clock::now();
            for (auto it = due_.begin(); it != due_.end();) {
                if (it->at <= now) {
                    ripe.push_back(*it);
                    it = due_.erase(it);
                } else {
                    ++it;
                }
            }
            lock.unlock();
            {
                // Only attachments still alive are asked.
                std::lock_guard<std::mutex> live(Mutex());
                for (const Due& due : ripe)
                    if (Live().count(due.calls))
                        due.calls->AbortIfStill(due.call);
            }
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Due> due_;
    bool started_ = false;
};

}  // namespace

CancellableCalls::CancellableCalls()
{
    std::lock_guard<std::mutex> lock(Mutex());
    Live().insert(this);
}

CancellableCalls::~CancellableCalls()
{
    std::lock_guard<std::mutex> lock(Mutex());
    Live().erase(this);
}

void CancellableCalls::SetHandle(isc_db_handle handle)
{
    std::lock_guard<std::mutex> lock(mutex_);
    handle_ = handle;
}

void CancellableCalls::SetThroughServer(bool throughServer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    throughServer_ = throughServer;
}

void CancellableCalls::Begin()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (calls_++ == 0)
        call_ = ++callNumbers;
}

void CancellableCalls::End()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (--calls_ > 0 || !raised_)
        return;
    raised_ = false;
    if (!handle_ || givenUp_)
        return;
    // Disabling drops a cancel the engine still holds.
    ISC_STATUS_ARRAY status;
    fb_cancel_operation(status, &handle_, fb_cancel_disable);
    fb_cancel_operation(status, &handle_, fb_cancel_enable);
}

bool CancellableCalls::Cancel()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (calls_ == 0 || !handle_ || givenUp_)
        return false;
    ISC_STATUS_ARRAY status;
    if (fb_cancel_operation(status, &handle_, fb_cancel_raise) != 0)
        return false;
    raised_ = true;
    if (throughServer_ && abortDue_ != call_) {
        abortDue_ = call_;
        AbortWatch::Instance().Add(this, call_);
    }
    return true;
}

void CancellableCalls::AbortIfStill(unsigned long call)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (calls_ == 0 || call_ != call || !handle_ || !throughServer_ || givenUp_)
        return;
    ISC_STATUS_ARRAY status;
    fb_cancel_operation(status, &handle_, fb_cancel_abort);
    givenUp_ = true;
}

bool CancellableCalls::GivenUp()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return givenUp_;
}

namespace LiveAttachments {

int CancelAll()
{
    std::lock_guard<std::mutex> lock(Mutex());
    int asked = 0;
    for (CancellableCalls* calls : Live())
        if (calls->Cancel())
            ++asked;
    return asked;
}

void SetAbortDelay(std::chrono::milliseconds delay)
{
    abortDelayMs = delay.count();
}

}  // namespace LiveAttachments
}  // namespace Fb
}  // namespace Vaultra
