#pragma once
// Progress of long device reads: a source (the device journal, the archiver)
// reports (current, total) to the receivers connected to it, in connection
// order, on the thread that does the work.

#include <boost/bind/bind.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/signals2/trackable.hpp>

#include "devices/LinkoraApi.h"

// A receiver of progress. Its connections end when it is destroyed, so a source
// never calls a receiver that is gone.
class LINKORA_API IProgressCallback : public boost::signals2::trackable {
public:
    // May throw like the reference-counted objects that implement it.
    virtual ~IProgressCallback() noexcept(false) {}
    virtual void OnProgress(int current, int total) = 0;
};

// A source of progress.
class LINKORA_API IProgressCaller {
public:
    virtual void Connect(IProgressCallback* callback) = 0;
    // Removes every connection of that receiver.
    virtual void Disconnect(IProgressCallback* callback) = 0;

protected:
    ~IProgressCaller() = default;
};

// The base of receivers; OnProgress is theirs to define.
class ProgressCallbackImpl : public virtual IProgressCallback {};

namespace ProgressDetail {

inline void Deliver(IProgressCallback* callback, int current, int total)
{
    callback->OnProgress(current, total);
}

// Through boost::bind, so that the receiver's trackable base ends the
// connection when it is destroyed, and so that the same binding compares equal
// when it is disconnected.
inline auto Bind(IProgressCallback* callback)
{
    using namespace boost::placeholders;
    return boost::bind(&Deliver, callback, _1, _2);
}

}  // namespace ProgressDetail

// One signal of (current, total) behind IProgressCaller. Header-only, so each
// library that reports progress carries its own copy.
class ProgressCallerImpl : public virtual IProgressCaller {
public:
    void Connect(IProgressCallback* callback) override
    {
        if (callback)
            progress_.connect(ProgressDetail::Bind(callback));
    }

    void Disconnect(IProgressCallback* callback) override
    {
        if (callback)
            progress_.disconnect(ProgressDetail::Bind(callback));
    }

protected:
    void EmitProgress(int current, int total) { progress_(current, total); }

private:
    boost::signals2::signal<void(int, int)> progress_;
};
