// Locks, and the scoped locker that they are taken through.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

class LwMutex {
public:
    virtual ~LwMutex() = default;
    virtual void lock() = 0;
    virtual void unlock() = 0;
};

// The thread that holds it may lock it again.
class LwMutexRecursive final : public LwMutex {
public:
    void lock() override { mutex_.lock(); }
    void unlock() override { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

// A spin lock for sections of a few instructions. Not recursive.
class LwMutexAtomic final : public LwMutex {
public:
    void lock() override {
        while (held_.exchange(true, std::memory_order_acquire))
            std::this_thread::yield();
    }
    void unlock() override { held_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> held_ = false;
};

using LwMutexLocker = std::lock_guard<LwMutex>;
