#pragma once
// Holder of one reference to an interface object.

namespace Common {

template <class T>
class InterfacePtr {
public:
    InterfacePtr() = default;

    InterfacePtr(T* pointer) : pointer_(pointer)  // NOLINT: implicit by design
    {
        if (pointer_)
            pointer_->AddRef();
    }

    InterfacePtr(const InterfacePtr& other) : InterfacePtr(other.pointer_) {}

    virtual ~InterfacePtr()
    {
        if (pointer_)
            pointer_->Release();
        pointer_ = nullptr;
    }

    // The new reference is taken before the old one is dropped, so assigning
    // the pointer already held never destroys the object.
    InterfacePtr& operator=(T* pointer)
    {
        if (pointer)
            pointer->AddRef();
        if (pointer_)
            pointer_->Release();
        pointer_ = pointer;
        return *this;
    }

    InterfacePtr& operator=(const InterfacePtr& other) { return *this = other.pointer_; }

    T* Get() const { return pointer_; }
    T* operator->() const { return pointer_; }
    operator T*() const { return pointer_; }  // NOLINT: implicit by design

private:
    T* pointer_ = nullptr;
};

}  // namespace Common
