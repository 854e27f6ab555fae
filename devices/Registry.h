#pragma once
// A factory's registry of live objects, one per key (a port name, an address).
//
// Every access holds the registry's mutex. A hit parks a reference for the
// caller while the mutex is held (HandOverRef), so the last holder on another
// thread cannot destroy the object between the lookup and the caller's
// holder. An object whose last reference is already gone is waited for until
// its close notification has taken it out.

#include <chrono>
#include <list>
#include <mutex>
#include <thread>

namespace Linkora {

template <class Impl, class Interface, class Key>
class Registry {
public:
    // The object registered under `key` with a reference parked for the
    // caller, or null; returns with `lock` holding the registry either way.
    Impl* Take(const Key& key, std::unique_lock<std::mutex>& lock)
    {
        for (;;) {
            lock = std::unique_lock<std::mutex>(mutex_);
            auto hit = entries_.begin();
            while (hit != entries_.end() && !(hit->key == key))
                ++hit;
            if (hit == entries_.end())
                return nullptr;
            if (hit->object->ParkReference())
                return hit->object;
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Registers a new object, with its first reference parked for the caller;
    // `lock` must hold the registry (from Take).
    void Add(Impl* object, const Key& key, std::unique_lock<std::mutex>&)
    {
        object->ParkFirstReference();
        entries_.push_back({object, object, key});
    }

    // For the close notification: forgets exactly that object.
    void Remove(Interface* closing)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.remove_if([closing](const Entry& entry) { return entry.notified == closing; });
    }

private:
    struct Entry {
        Impl* object;
        Interface* notified;  // what the close notification carries
        Key key;
    };

    std::mutex mutex_;
    std::list<Entry> entries_;
};

}  // namespace Linkora
