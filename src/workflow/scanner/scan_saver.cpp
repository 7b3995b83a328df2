#include "workflow/scanner/scan_saver.h"

#include <utility>

#include "foundation/log.h"
#include "foundation/time.h"
#include "foundation/ui_thread.h"
#include "ocr/image_file.h"
#include "platform/twain/front_on_top.h"
#include "workflow/batch.h"
#include "workflow/posts.h"
#include "workflow/result_image.h"
#include "workflow/scanner/dib.h"
#include "workflow/scanner/scanner_error.h"
#include "workflow/upload.h"

namespace {

void onFileScanned(const std::wstring& path) {
    qvAddScannedPaper(path);
    qvLog(L"扫描仪扫描文件，" + path);
}

void onScanFinished() {
    qvPostScanningState(false);
    qvAskContinueScan();
}

}  // namespace

void QvScanSaver::processNativeImage(const LwPackedBitmap& bitmap) {
    if (stopTransfer_)
        return;
    cv::Mat image;
    qvDibToMat(image, bitmap);
    processImage(image);
}

void QvScanSaver::processImageFile(QvTransferFile& file) {
    if (stopTransfer_)
        return file.keep(L"扫描已因出错停止");
    const cv::Mat image = qvLoadImage(file.path());
    if (image.empty()) {
        processImage(image);
        return file.keep(L"图片格式不支持");
    }
    unsavedFiles_.push_back(std::move(file));
    processImage(image);
}

void QvScanSaver::finishScan() {
    if (! pendingHalf_.empty())
        fail(L"错误: 扫描仪双面扫描数量为奇数");
    keepUnsavedFiles(L"双面扫描缺少另一面");
    lwPostToUiThread(lwMakeTask(onScanFinished));
}

void QvScanSaver::processImage(const cv::Mat& image) {
    if (image.empty())
        fail(L"错误：扫描仪图片格式不支持");
    else if (! settings_.softwareFold)
        save(image);
    else if (pendingHalf_.empty())
        pendingHalf_ = image;
    else
        save(lwFrontOnTop(std::exchange(pendingHalf_, cv::Mat()), image));
}

void QvScanSaver::save(const cv::Mat& sheet) {
    const std::wstring path = settings_.scanFolder + qvUniqueName() + L".jpg";
    if (! qvWriteImage(path, sheet)) {
        fail(L"错误：保存图片出错，文件名: " + path);
        return keepUnsavedFiles(L"保存图片出错");
    }
    for (QvTransferFile& file : std::exchange(unsavedFiles_, {}))
        file.letGo();
    lwPostToUiThread(lwMakeTask(onFileScanned, path));
}

void QvScanSaver::fail(const std::wstring& line) {
    stopTransfer_ = true;
    qvLog(line);
    qvPostScannerError(QV_SCANNER_ERROR_STITCH);
}

void QvScanSaver::keepUnsavedFiles(const std::wstring& reason) {
    for (QvTransferFile& file : std::exchange(unsavedFiles_, {}))
        file.keep(reason);
}
