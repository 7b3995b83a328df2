#include "foundation/thread_pool.h"

#include "foundation/thread.h"

class LwThreadPoolWorkThread final : public LwThread {
public:
    LwThreadPoolWorkThread(LwThreadPool& pool, unsigned index) : pool_(pool), index_(index) { start(); }
    ~LwThreadPoolWorkThread() override { join(); }

private:
    void run() override { pool_.work(index_); }

    LwThreadPool& pool_;
    unsigned index_;
};

LwThreadPool::LwThreadPool() = default;

LwThreadPool::~LwThreadPool() {
    clear();
}

void LwThreadPool::post(LwTaskPtr task) {
    if (! task)
        return;
    const std::lock_guard lock(queueLock_);
    queue_.push_back(std::move(task));
    workArrived_.notify_one();
}

void LwThreadPool::setThreadCount(unsigned count) {
    const std::lock_guard resizing(workersLock_);
    {
        const std::lock_guard lock(queueLock_);
        wantedWorkers_ = count;
        workArrived_.notify_all();
        workDone_.notify_all();
    }
    while (workers_.size() > count)
        workers_.pop_back();
    while (workers_.size() < count)
        workers_.push_back(std::make_unique<LwThreadPoolWorkThread>(*this, workers_.size()));
}

void LwThreadPool::clear() {
    setThreadCount(0);
    // Declared first, so that the tasks are destroyed outside the lock: a destructor may post.
    std::deque<LwTaskPtr> dropped;
    const std::lock_guard lock(queueLock_);
    dropped.swap(queue_);
}

bool LwThreadPool::isIdle() const {
    const std::lock_guard lock(queueLock_);
    return queue_.empty() && busy_ == 0;
}

void LwThreadPool::waitUntilIdle() const {
    std::unique_lock lock(queueLock_);
    workDone_.wait(lock, [&] { return busy_ == 0 && (queue_.empty() || wantedWorkers_ == 0); });
}

void LwThreadPool::work(unsigned workerIndex) {
    const auto dismissed = [&] { return workerIndex >= wantedWorkers_; };
    std::unique_lock lock(queueLock_);
    for (;;) {
        workArrived_.wait(lock, [&] { return dismissed() || ! queue_.empty(); });
        if (dismissed())
            return;
        LwTaskPtr task = std::move(queue_.front());
        queue_.pop_front();
        ++busy_;
        lock.unlock();
        task->run();
        task = nullptr;
        lock.lock();
        if (--busy_ == 0)
            workDone_.notify_all();
    }
}
