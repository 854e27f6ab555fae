#pragma once
// Callers of one key take turns at connecting: a caller that arrives while the
// connect of the same key runs waits for its outcome instead of connecting (and
// creating the database) side by side with it. Callers of other keys are not
// held, and the mutex is held only to look at the list of running connects.

#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>

namespace Vaultra {

template <class Key, class Outcome, class SameNames>
class ConnectGate {
    struct Attempt {
        Key key;
        bool finished = false;
        Outcome outcome{};
    };

public:
    // One caller's place at the gate: either the connect of its key is its own
    // to run (Mine), or another caller's connect of that key has finished and
    // Outcome and AttemptKey tell how it went.
    class Turn {
    public:
        Turn(ConnectGate& gate, std::shared_ptr<Attempt> attempt, bool mine)
            : gate_(gate), attempt_(std::move(attempt)), mine_(mine)
        {
        }
        // A connect that ends without Finish (an exception) still lets the
        // waiting callers go, with the empty outcome.
        ~Turn()
        {
            if (mine_)
                Finish(Outcome{});
        }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

        bool Mine() const { return mine_; }
        const Key& AttemptKey() const { return attempt_->key; }
        const Outcome& Result() const { return attempt_->outcome; }

        // Ends this caller's own connect and wakes the callers waiting for it.
        void Finish(const Outcome& outcome)
        {
            if (!mine_)
                return;
            mine_ = false;
            gate_.Finish(attempt_, outcome);
        }

    private:
        ConnectGate& gate_;
        std::shared_ptr<Attempt> attempt_;
        bool mine_;
    };

    // Waits while a connect of the same names runs and returns its finished
    // turn; else the caller's own turn to connect.
    Turn Enter(const Key& key)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (const auto& running : running_) {
            if (SameNames()(running->key, key)) {
                std::shared_ptr<Attempt> awaited = running;
                finished_.wait(lock, [&] { return awaited->finished; });
                return Turn(*this, awaited, false);
            }
        }
        auto attempt = std::make_shared<Attempt>();
        attempt->key = key;
        running_.push_back(attempt);
        return Turn(*this, attempt, true);
    }

private:
    void Finish(const std::shared_ptr<Attempt>& attempt, const Outcome& outcome)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            attempt->outcome = outcome;
            attempt->finished = true;
            running_.remove(attempt);
        }
        finished_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable finished_;
    std::list<std::shared_ptr<Attempt>> running_;
};

}  // namespace Vaultra
