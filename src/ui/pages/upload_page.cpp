#include "ui/pages/upload_page.h"

#include <QProgressBar>

#include "foundation/format.h"
#include "workflow/upload.h"
#include "workflow/work_step.h"

namespace {

constexpr int kSpeedIntervalMs = 500;
constexpr int kSecondsPerMinute = 60;

}  // namespace

QvUploadPage::QvUploadPage(QvPageHost& pageHost) : QvStepPage(pageHost) {
    place("WorkTaskGridPos", workTaskGrid);
    onClick("UploadStopButton", qvStopUpload);
    showUploadProgress(0, 0, 0);

    connect(&speedTimer_, &QTimer::timeout, this, [this] {
        if (qvWorkStep == QV_WORK_STEP_UPLOADING)
            showUploadSpeed(qvUploadSpeed());
    });
    speedTimer_.start(kSpeedIntervalMs);
}

void QvUploadPage::showUploadProgress(int total, int recognised, int uploaded) {
    showProgress("UploadOcrProgress", "UploadOcrProgressLabel", recognised, total);
    showProgress("UploadSendProgress", "UploadSendProgressLabel", uploaded, total);
}

void QvUploadPage::showUploadSpeed(const QvUploadSpeed& speed) {
    const int seconds = static_cast<int>(speed.elapsedSeconds);
    setLabel("UploadTimeLabel",
             qvFormatWstring(L"识别用时：%02d:%02d", seconds / kSecondsPerMinute, seconds % kSecondsPerMinute));
    setLabel("UploadOcrSpeedLabel", qvFormatWstring(L"识别速度：%.02f个/秒", speed.ocrRate));
    setLabel("UploadSendSpeedLabel", qvFormatWstring(L"上传速度：%.02f个/秒", speed.uploadRate));
}

void QvUploadPage::showProgress(const char* bar, const char* label, int done, int total) {
    auto* progress = bind<QProgressBar>(bar);
    progress->setMaximum(std::max(total, 1));
    progress->setValue(done);
    setLabel(label, qvFormatWstring(L"%d/%d", done, total));
}
