#pragma once
// Mix-in through which an object tells the factory that registered it that it
// closes. The factory's callback receives the object as callers see it.

#include <boost/signals2/signal.hpp>

template <class T>
class CloseNotify {
public:
    using Callback = void (*)(T*);

    void SetOwner(T* owner) { owner_ = owner; }
    T* Owner() const { return owner_; }

    // Connections last as long as the object; several callbacks may be set.
    void SetCloseCallback(Callback callback)
    {
        if (callback)
            closed_.connect(callback);
    }

    // Calls every callback in connection order, on this thread.
    void NotifyClose() { closed_(owner_); }

protected:
    CloseNotify() = default;
    ~CloseNotify() = default;

private:
    T* owner_ = nullptr;
    boost::signals2::signal<void(T*)> closed_;
};
