#include "support/recorder_window.h"

#include "foundation/ui_thread.h"
#include "workflow/application.h"

namespace {

// A condition may also be about something that posts nothing, such as a stand-in server.
constexpr std::chrono::milliseconds kRecheckInterval(20);

}  // namespace

RecorderWindow::RecorderWindow() {
    lwSetUiThreadWaker([this] {
        const std::scoped_lock locker(wakeLock_);
        woken_ = true;
        wake_.notify_one();
    });
}

RecorderWindow::~RecorderWindow() {
    lwSetUiThreadWaker({});
}

bool RecorderWindow::runUntil(const std::function<bool()>& condition, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (lwRunUiTasks(); ! condition(); lwRunUiTasks()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::unique_lock locker(wakeLock_);
        wake_.wait_for(locker, kRecheckInterval, [this] { return std::exchange(woken_, false); });
    }
    return true;
}

bool RecorderWindow::runUntilStep(QV_WORK_STEP wanted) {
    return runUntil([&] { return step == wanted; });
}

bool RecorderWindow::request(const std::function<void()>& post) {
    lwRunUiTasks();
    waiting = true;
    post();
    // A warning may follow the closing of the wait box.
    qvWorkFlowPool.waitUntilIdle();
    lwRunUiTasks();
    return ! waiting;
}

void RecorderWindow::answer(QVMB_RESULT result) {
    const QvMessageBoxRequest box = boxes.at(0);
    boxes.pop_front();
    if (box.callback)
        box.callback->onResult(result);
}

std::vector<std::wstring> RecorderWindow::takeMessages() {
    lwRunUiTasks();
    std::vector<std::wstring> messages;
    while (! boxes.empty()) {
        messages.push_back(boxes.front().message);
        answer(QVMB_RESULT_OK);
    }
    return messages;
}

void RecorderWindow::showMessageBox(const QvMessageBoxRequest& request) {
    if (request.isWaitBox())
        waiting = true;
    else
        boxes.push_back(request);
}

void RecorderWindow::setWaitBoxText(const std::wstring& text) {
    if (waiting)
        waitTexts.push_back(text);
}
