#pragma once
// Reference counting for objects that a factory registry hands out.
//
// A factory result carries no reference: the caller's Common::InterfacePtr
// takes the first one. Yet a registry hit must take its reference while the
// registry lock is held, or the last holder on another thread could destroy the
// object between the lookup and the caller's AddRef. The registry therefore
// parks a reference under its lock, and the next AddRef (normally the caller's
// holder) takes that parked reference over instead of adding one. So the count
// always equals the holders plus the parked references, and an object is never
// destroyed while a reference to it is parked.

#include <atomic>

#include "common/Ref.h"

namespace Common {

class HandOverRef : public virtual RefImpl {
public:
    int AddRef() override
    {
        int parked = parked_.load();
        while (parked > 0) {
            if (parked_.compare_exchange_weak(parked, parked - 1))
                return RefCount();
        }
        return RefImpl::AddRef();
    }

    // For a new object, before anyone else can see it.
    void ParkFirstReference()
    {
        RefImpl::AddRef();
        ++parked_;
    }

    // For a registry hit, under the registry lock: false when the object's last
    // reference is already gone (it is being destroyed and leaves the registry).
    bool ParkReference()
    {
        if (!TryAddRef())
            return false;
        ++parked_;
        return true;
    }

protected:
    HandOverRef() = default;

private:
    std::atomic<int> parked_{0};
};

}  // namespace Common
