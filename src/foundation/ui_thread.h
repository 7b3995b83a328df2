// How workers get something done on the user-interface thread: one queue, run in posting order.
#pragma once

#include <functional>

#include "foundation/task.h"

// From any thread; never waits for the task. A null task only wakes the user-interface thread.
void lwPostToUiThread(LwTaskPtr task);

// The waker is called on the posting thread and arranges for lwRunUiTasks on the user-interface thread. Tasks posted
// before there is one wait for it. Once an empty one is set, the old one is no longer called.
void lwSetUiThreadWaker(std::function<void()> waker);

// Runs tasks until the queue is empty. A task that runs a modal loop may be overtaken by those behind it.
void lwRunUiTasks();

// Drops the queued tasks unrun, before the windows that they are bound to go.
void lwDropUiTasks();
