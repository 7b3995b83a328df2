#include "foundation/thread.h"

#include "platform/faults.h"

LwThread::~LwThread() {
    join();
}

void LwThread::start() {
    if (thread_.joinable())
        return;
    thread_ = std::thread([this] {
        const LwSignalStack signalStack;
        run();
    });
}

bool LwThread::join() {
    if (! thread_.joinable())
        return false;
    thread_.join();
    return true;
}
