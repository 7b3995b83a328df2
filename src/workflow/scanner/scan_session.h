// The TWAIN session of one scan request: choose a source, set it up and pass its images on.
#pragma once

#include <atomic>
#include <memory>

#include "foundation/thread_pool.h"
#include "foundation/twain_session.h"
#include "workflow/scanner/scan_saver.h"
#include "workflow/scanner/scanner_error.h"

class QvScanSession final : private LwTwain {
public:
    // The saver's work is posted to the pool, whose one worker keeps the images in order.
    QvScanSession(std::shared_ptr<QvScanSaver> saver, LwThreadPool& pool, const std::atomic<bool>& quit)
        : saver_(std::move(saver)), pool_(pool), quit_(quit) {}

    QV_SCANNER_ERROR scan(LwTwainParent& parent, int count);

private:
    QV_SCANNER_ERROR selectSource(TW_IDENTITY& identity);
    void setCapabilities(int count);
    bool receiveFile();
    bool receiveBitmap();

    bool onXferReady() override;
    bool transferImage() override;
    bool quitRequested() const override { return quit_ && ! backToCome_; }

    std::shared_ptr<QvScanSaver> saver_;
    LwThreadPool& pool_;
    const std::atomic<bool>& quit_;
    bool transferFailed_ = false;
    bool backToCome_ = false;  // the sheet in hand has left the feeder, and only its front has arrived
};
