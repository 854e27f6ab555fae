#pragma once
// A factory's registry of live objects, one per key (a port name, a device
// address, the names of a database connection).
//
// Every access holds the registry's mutex, and an object leaves the registry
// through its close notification (Remove), which forgets exactly that object.
// What a hit gives the caller depends on who keeps the objects alive:
// - HandOverLifetime (streams, devices): only the callers' references. A hit
//   parks a reference for the caller while the mutex is held (HandOverRef), so
//   the last holder on another thread cannot destroy the object between the
//   lookup and the caller's holder. An object whose last reference is already
//   gone is waited for until its close notification has taken it out.
// - CreationReferenceLifetime (database instances): the creator took a
//   reference that it keeps for the rest of the process, so an object never
//   goes away and a hit adds no reference.

#include <chrono>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace Common {

struct HandOverLifetime {
    static constexpr bool kKeepsRemoved = false;
    // False when the object's last reference is already gone.
    template <class Impl>
    static bool Claim(Impl* object)
    {
        return object->ParkReference();
    }
    template <class Impl>
    static void Adopt(Impl* object)
    {
        object->ParkFirstReference();
    }
};

struct CreationReferenceLifetime {
    // A removed object still holds its creation reference and may still be
    // held by callers: the registry keeps pointing at it, so it stays
    // reachable instead of turning into a leak of the whole process.
    static constexpr bool kKeepsRemoved = true;
    template <class Impl>
    static bool Claim(Impl*)
    {
        return true;
    }
    template <class Impl>
    static void Adopt(Impl*)
    {
    }
};

template <class Impl, class Interface, class Key, class Lifetime, class Equal = std::equal_to<Key>>
class Registry {
public:
    using Lock = std::unique_lock<std::mutex>;

    // The object registered under `key`, claimed for the caller, or null;
    // returns with `lock` holding the registry either way. On a hit,
    // `registered` (when given) receives the key the object was registered
    // with.
    Impl* Take(const Key& key, Lock& lock, Key* registered = nullptr)
    {
        for (;;) {
            lock = Lock(mutex_);
            auto hit = entries_.begin();
            while (hit != entries_.end() && !Equal()(hit->key, key))
                ++hit;
            if (hit == entries_.end())
                return nullptr;
            if (Lifetime::Claim(hit->object)) {
                if (registered)
                    *registered = hit->key;
                return hit->object;
            }
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Registers a new object, claimed for the caller; `lock` must hold the
    // registry (from Take).
    void Add(Impl* object, const Key& key, Lock&)
    {
        Lifetime::Adopt(object);
        entries_.push_back({object, object, key});
    }

    // The object registered under `key`; else the one that `create` makes
    // without holding the mutex (null when it cannot), registered unless
    // another caller registered one for the key meanwhile: then `discard` gets
    // the new object and the caller the registered one. So a hit never waits
    // for someone else's creation, and a key never has two objects.
    // `registered` as for Take.
    template <class Create, class Discard>
    Impl* FindOrCreate(const Key& key, Create&& create, Discard&& discard, Key* registered = nullptr)
    {
        Lock lock;
        if (Impl* found = Take(key, lock, registered))
            return found;
        lock.unlock();
        Impl* created = create();
        if (!created)
            return nullptr;
        if (Impl* found = Take(key, lock, registered)) {
            lock.unlock();
            discard(created);
            return found;
        }
        Add(created, key, lock);
        if (registered)
            *registered = key;
        return created;
    }

    // For the close notification: forgets exactly that object.
    void Remove(Interface* closing)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.remove_if([this, closing](const Entry& entry) {
            if (entry.notified != closing)
                return false;
            if (Lifetime::kKeepsRemoved)
                removed_.push_back(entry.object);
            return true;
        });
    }

    bool Empty()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return entries_.empty();
    }

private:
    struct Entry {
        Impl* object;
        Interface* notified;  // what the close notification carries
        Key key;
    };

    std::mutex mutex_;
    std::list<Entry> entries_;
    std::list<Impl*> removed_;
};

}  // namespace Common
