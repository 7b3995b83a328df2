#include "workflow/scanner/scan_saver.h"

#include <utility>

#include "foundation/log.h"
#include "foundation/time.h"
#include "foundation/ui_thread.h"
#include "ocr/image_file.h"
#include "platform/files.h"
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

void QvScanSaver::processImageFile(const std::wstring& path) {
    if (const std::optional<std::string> bytes = lwReadFile(path); bytes && bytes->empty())
        lwDeleteFile(path);
    if (stopTransfer_)
        return;
    unsavedFiles_.push_back(path);
    processImage(qvLoadImage(path));
}

void QvScanSaver::finishScan() {
    if (! pendingHalf_.empty())
        fail(L"错误: 扫描仪双面扫描数量为奇数");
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
    if (! qvWriteImage(path, sheet))
        return fail(L"错误：保存图片出错，文件名: " + path);
    for (const std::wstring& file : std::exchange(unsavedFiles_, {}))
        lwDeleteFile(file);
    lwPostToUiThread(lwMakeTask(onFileScanned, path));
}

void QvScanSaver::fail(const std::wstring& line) {
    stopTransfer_ = true;
    qvLog(line);
    qvPostScannerError(QV_SCANNER_ERROR_STITCH);
}
