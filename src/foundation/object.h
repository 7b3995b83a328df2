// Reference-counted objects, which cross threads: whoever drops the last reference deletes them.
#pragma once

#include <atomic>
#include <concepts>
#include <utility>

class LwObjectMT {
public:
    LwObjectMT() = default;
    LwObjectMT(const LwObjectMT&) = delete;
    LwObjectMT& operator=(const LwObjectMT&) = delete;
    virtual ~LwObjectMT() = default;

    void addRef() { refCount_.fetch_add(1, std::memory_order_relaxed); }
    void release();

private:
    std::atomic<int> refCount_ = 0;
};

template <typename T>
class LwObjectPtr {
public:
    LwObjectPtr() = default;
    LwObjectPtr(T* object) : object_(object) {
        if (object_)
            object_->addRef();
    }
    LwObjectPtr(const LwObjectPtr& other) : LwObjectPtr(other.object_) {}
    LwObjectPtr(LwObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <std::derived_from<T> Derived>
    LwObjectPtr(const LwObjectPtr<Derived>& other) : LwObjectPtr(other.get()) {}

    ~LwObjectPtr() {
        if (object_)
            object_->release();
    }

    LwObjectPtr& operator=(LwObjectPtr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

template <std::derived_from<LwObjectMT> T, typename... Arguments>
LwObjectPtr<T> lwMakeObject(Arguments&&... arguments) {
    return new T(std::forward<Arguments>(arguments)...);
}
