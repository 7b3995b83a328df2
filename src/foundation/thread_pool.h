// Workers over a first-in, first-out queue of tasks. Idle workers sleep.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/task.h"

class LwThreadPoolWorkThread;

// A task must not resize, clear or wait for its own pool: it would wait for itself.
class LwThreadPool {
public:
    LwThreadPool();
    ~LwThreadPool();

    // Tasks wait in the queue while the pool has no workers.
    void post(LwTaskPtr task);

    // A surplus worker finishes the task in hand before this returns.
    void setThreadCount(unsigned count);

    // Stops every worker, then drops the queued tasks unrun.
    void clear();

    // Idle is: nothing queued and nothing running.
    bool isIdle() const;

    // Also returns when what is left has no worker to run it.
    void waitUntilIdle() const;

private:
    friend class LwThreadPoolWorkThread;

    void work(unsigned workerIndex);

    std::mutex workersLock_;  // taken before queueLock_
    std::vector<std::unique_ptr<LwThreadPoolWorkThread>> workers_;

    mutable std::mutex queueLock_;
    std::condition_variable workArrived_;
    mutable std::condition_variable workDone_;
    std::deque<LwTaskPtr> queue_;
    unsigned wantedWorkers_ = 0;
    unsigned busy_ = 0;
};
