#pragma once
// Weak handles: a reference to an object or component that reads as absent once the target is
// destroyed, so "does X exist" checks are always safe.
#include <cstddef>
#include <memory>

namespace wk {

// Base of everything a handle can point at. Destruction (Kill) ends the life token.
class Tracked {
  public:
    Tracked() : life_(std::make_shared<char>(0)) {}
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    virtual ~Tracked() = default;
    bool Alive() const { return life_ != nullptr; }
    std::weak_ptr<char> LifeToken() const { return life_; }

  protected:
    void Kill() { life_.reset(); }

  private:
    std::shared_ptr<char> life_;
};

template <class T>
class Handle {
  public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* p) : ptr_(p) {
        if (p) life_ = p->LifeToken();
    }
    template <class U>
    Handle(const Handle<U>& o) : Handle(static_cast<T*>(o.get())) {}

    T* get() const { return (ptr_ && !life_.expired()) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Handle& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { *this = Handle(); }

  private:
    T* ptr_ = nullptr;
    std::weak_ptr<char> life_;
};

}  // namespace wk
