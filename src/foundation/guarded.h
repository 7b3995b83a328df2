// A value that several threads share and that can only be reached under its lock.
#pragma once

#include <utility>

#include "foundation/mutex.h"

template <typename T>
class LwGuarded {
public:
    LwGuarded() = default;
    explicit LwGuarded(T value) : value_(std::move(value)) {}

    T get() const {
        const LwMutexLocker locker(mutex_);
        return value_;
    }

    void set(T value) {
        const LwMutexLocker locker(mutex_);
        value_ = std::move(value);
    }

    // Runs the function on the value under the lock, and returns its result by value.
    template <typename Function>
    auto with(Function&& function) {
        const LwMutexLocker locker(mutex_);
        return std::forward<Function>(function)(value_);
    }

    template <typename Function>
    auto with(Function&& function) const {
        const LwMutexLocker locker(mutex_);
        return std::forward<Function>(function)(value_);
    }

private:
    mutable LwMutexRecursive mutex_;
    T value_{};
};
