#include "foundation/ui_thread.h"

#include <deque>

#include "foundation/guarded.h"
#include "foundation/mutex.h"

namespace {

LwMutexAtomic lwUiTaskQueueLock;
std::deque<LwTaskPtr> lwUiTaskQueue;
LwGuarded<std::function<void()>> installedWaker;

LwTaskPtr takeTask() {
    const LwMutexLocker locker(lwUiTaskQueueLock);
    if (lwUiTaskQueue.empty())
        return nullptr;
    LwTaskPtr task = std::move(lwUiTaskQueue.front());
    lwUiTaskQueue.pop_front();
    return task;
}

void wake() {
    installedWaker.with([](const std::function<void()>& waker) {
        if (waker)
            waker();
    });
}

}  // namespace

void lwPostToUiThread(LwTaskPtr task) {
    if (task) {
        const LwMutexLocker locker(lwUiTaskQueueLock);
        lwUiTaskQueue.push_back(std::move(task));
    }
    wake();
}

void lwSetUiThreadWaker(std::function<void()> waker) {
    installedWaker.set(std::move(waker));
    wake();
}

void lwRunUiTasks() {
    while (const LwTaskPtr task = takeTask())
        task->run();
}

void lwDropUiTasks() {
    while (takeTask()) {
    }
}
