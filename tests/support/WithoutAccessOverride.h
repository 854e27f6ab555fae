#pragma once
// File permissions as an ordinary user meets them, also for a test run by
// root: while it lives, the calling thread (and any thread it starts) has no
// capability to override file permissions. For anyone else it changes nothing.

namespace TestSupport {

class WithoutAccessOverride {
public:
    WithoutAccessOverride();
    ~WithoutAccessOverride();
    WithoutAccessOverride(const WithoutAccessOverride&) = delete;
    WithoutAccessOverride& operator=(const WithoutAccessOverride&) = delete;

private:
    bool dropped_ = false;
    unsigned saved_[2] = {0, 0};
};

}  // namespace TestSupport
