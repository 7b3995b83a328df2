// Makes sheets of the batch out of the images of one scan request. Its work runs on one thread, in arrival order.
#pragma once

#include <opencv2/core/mat.hpp>

#include <atomic>
#include <string>
#include <vector>

#include "platform/twain/twain.h"
#include "settings/config.h"
#include "workflow/scanner/transfer_file.h"

class QvScanSaver {
public:
    explicit QvScanSaver(QvScannerConfig settings) : settings_(std::move(settings)) {}

    const QvScannerConfig& settings() const { return settings_; }

    // After an image that could not be used or saved, the rest could no longer be paired, so the scan is to end.
    bool stopTransfer() const { return stopTransfer_; }

    void processNativeImage(const LwPackedBitmap& bitmap);

    // The file is deleted once its sheet is saved; an image that is not taken stays in the scan folder.
    void processImageFile(QvTransferFile& file);

    void finishScan();

private:
    void processImage(const cv::Mat& image);
    void save(const cv::Mat& sheet);
    void fail(const std::wstring& line);
    void keepUnsavedFiles(const std::wstring& reason);

    const QvScannerConfig settings_;
    std::atomic<bool> stopTransfer_ = false;
    cv::Mat pendingHalf_;
    std::vector<QvTransferFile> unsavedFiles_;  // of the sheet in hand
};
