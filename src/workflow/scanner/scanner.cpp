#include "workflow/scanner/scanner.h"

#include "foundation/log.h"
#include "foundation/ui_thread.h"
#include "platform/twain/manager.h"
#include "workflow/posts.h"
#include "workflow/scanner/scan_session.h"
#include "workflow/scanner/transfer_file.h"

QvScanner qvScanner;

void QvScanner::start() {
    if (! lwDsmEntry)
        lwDsmEntry = DSM_Entry;
    // No transfer has begun yet, so any transfer file in the folder is one that an earlier run could not finish.
    qvKeepLeftoverTransferFiles(qvConfig.get().scanner.scanFolder);
    savingPool_.setThreadCount(1);
    sessionPool_.setThreadCount(1);
    stopped_ = false;
}

void QvScanner::stop() {
    {
        const std::lock_guard lock(choiceLock_);
        stopped_ = true;
        choiceMade_.notify_all();
    }
    sessionPool_.clear();
    savingPool_.waitUntilIdle();
    savingPool_.clear();
    busy_ = false;
}

bool QvScanner::requestScan(int count) {
    if (stopped_)
        return false;
    qvLogf(L"发送扫描请求, 扫描数量 %d", count);
    if (! busy_.exchange(true))
        sessionPool_.post(lwMakeTask(&QvScanner::handleScanRequest, this, count));
    return true;
}

void QvScanner::handleScanRequest(int count) {
    qvLogf(L"处理扫描请求, 扫描数量 %d", count);
    qvPostScanningState(true);
    const auto saver = std::make_shared<QvScanSaver>(qvConfig.get().scanner);
    qvPostScannerError(QvScanSession(saver, savingPool_, stopped_).scan(*this, count));
    qvLog(L"扫描请求处理完毕");
    busy_ = false;
    savingPool_.post(lwMakeTask(&QvScanSaver::finishScan, saver));
}

std::optional<std::size_t> QvScanner::chooseSource(const std::vector<std::wstring>& names, std::size_t preselected) {
    const auto answer = [this](std::optional<std::size_t> chosen) {
        const std::lock_guard lock(choiceLock_);
        choice_ = chosen;
        choosing_ = false;
        choiceMade_.notify_all();
    };
    std::unique_lock lock(choiceLock_);
    choosing_ = true;
    lwPostToUiThread(lwMakeTask([=] {
        QvMainWindow* window = qvMainFramePtr;
        window ? window->chooseScanner(names, preselected, answer) : answer(std::nullopt);
    }));
    choiceMade_.wait(lock, [&] { return ! choosing_ || stopped_; });
    return stopped_ ? std::nullopt : choice_;
}
