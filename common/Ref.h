#pragma once
// Reference counting shared by every object that crosses a library boundary.
//
// Interfaces derive virtually from IRef; implementations derive from their
// interface and, virtually, from RefImpl, so each object has exactly one count.
// The count is atomic: the automatic reader and the GUI thread share objects.

#include <atomic>

namespace Common {

class IRef {
public:
    virtual int AddRef() = 0;
    virtual void Release() = 0;

protected:
    ~IRef() = default;  // objects are destroyed through Release only
};

class RefImpl : public virtual IRef {
public:
    // noexcept(false) so that implementations may throw from their destructors;
    // Release swallows whatever escapes.
    virtual ~RefImpl() noexcept(false) {}

    int AddRef() override { return ++count_ ; }

    void Release() override
    {
        // Only the release that brings the count to exactly zero destroys the
        // object; a release on a count of zero leaves -1 and deletes nothing.
        if (--count_ != 0)
            return;
        try {
            delete this;
        } catch (...) {
        }
    }

    int RefCount() const { return count_.load(); }

    // Adds a reference only while someone still holds one, so that a registry
    // never revives an object whose last reference is already gone.
    bool TryAddRef()
    {
        int count = count_.load();
        while (count > 0) {
            if (count_.compare_exchange_weak(count, count + 1))
                return true;
        }
        return false;
    }

protected:
    RefImpl() = default;
    RefImpl(const RefImpl&) = delete;
    RefImpl& operator=(const RefImpl&) = delete;

private:
    std::atomic<int> count_{0};
};

}  // namespace Common
