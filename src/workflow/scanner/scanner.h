// Turns the operator's "scan" into sheets of the batch. One thread talks to the scanner; a second saves its images,
// so that the feeder never waits for the disk.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "foundation/thread_pool.h"
#include "platform/twain/twain.h"

inline constexpr int kQvScanAll = -1;

class QvScanner final : private LwTwainParent {
public:
    void start();

    // Ends a running scan after the sheet in hand, and saves what has been received.
    void stop();

    // So many sheets, or kQvScanAll. False when the scanner is not started. A request that arrives while another is
    // being handled is dropped.
    bool requestScan(int count);

private:
    void handleScanRequest(int count);
    std::optional<std::size_t> chooseSource(const std::vector<std::wstring>& names, std::size_t preselected) override;

    std::atomic<bool> stopped_ = true;
    std::atomic<bool> busy_ = false;

    std::mutex choiceLock_;
    std::condition_variable choiceMade_;
    bool choosing_ = false;
    std::optional<std::size_t> choice_;

    LwThreadPool savingPool_;
    LwThreadPool sessionPool_;
};

extern QvScanner qvScanner;
