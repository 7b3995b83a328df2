#include "ui/pages/finish_pages.h"

#include "foundation/format.h"
#include "platform/launch.h"
#include "settings/config.h"
#include "workflow/batch.h"
#include "workflow/upload.h"
#include "workflow/work_step.h"

namespace {

std::wstring pendingFolder() {
    const LwMutexLocker locker(qvWorkTask.lock);
    return qvWorkTask.pendingFolder;
}

}  // namespace

QvFinishPages::QvFinishPages(QvPageHost& pageHost) : QvStepPage(pageHost) {
    place("Finish2GridPos", uploadFinishGrid_);
    onClick({"FinishRetryButton", "Finish2RetryButton"}, [this] {
        showWaitBox();
        qvPostStartUpload(true);
    });
    onClick({"FinishCheckErrorFileButton", "Finish2CheckErrorFileButton"}, [this] { openPendingFolder(); });
    onClick({"FinishResetButton", "Finish2ResetButton"}, qvNewTask);
    onClick("FinishRetryResetButton", qvReAddFailedPapers);
    showFinishCounts(0, 0, 0);
}

void QvFinishPages::showFinishCounts(int uploadOk, int uploadFailed, int ocrFailed) {
    if (qvConfig.get().uploadUnrecognised && qvExamMatchMode == QV_EXAM_MATCH_SELECTED)
        showCounts(uploadOk, uploadFailed, 0);
    else
        showCounts(uploadOk, uploadFailed - ocrFailed, ocrFailed);
    showRetry(uploadFailed);

    const LwMutexLocker locker(qvWorkTask.lock);
    uploadFinishGrid_.refresh(qvWorkTask.taskArray, qvExamMatchMode != QV_EXAM_MATCH_ERROR_REGISTRY);
}

void QvFinishPages::showCounts(int uploadOk, int uploadFailed, int ocrFailed) {
    setLabel("FinishOkNumLabel", std::to_wstring(uploadOk));
    setLabel("FinishUploadErrorNumLabel", std::to_wstring(uploadFailed));
    setLabel("FinishOcrErrorNumLabel", std::to_wstring(ocrFailed));
    qvSetStyleState(*bind("FinishUploadErrorNumLabel"), "tone", uploadFailed > 0 ? "bad" : "quiet");
    showControls({"FinishOcrErrorLayout"}, ocrFailed > 0);
}

void QvFinishPages::showRetry(int uploadFailed) {
    showControls({"FinishRetryButton", "FinishRetryResetButton", "FinishCheckErrorFileButton",
                  "Finish2CheckErrorFileButton", "Finish2RetryButton", "Finish2RetryLabel"},
                 uploadFailed > 0);
    setLabel("Finish2RetryLabel",
             qvFormatWstring(L"当前有%d张%s上传失败，请尝试重新上传！", uploadFailed,
                             qvExamMatchMode == QV_EXAM_MATCH_ERROR_REGISTRY ? L"登记纸" : L"试卷"));
    // A green tick over failed sheets would send the operator home.
    for (const char* picture : {"FinishPicture", "Finish2Picture"})
        qvSetStyleState(*bind(picture), "tone", uploadFailed > 0 ? "bad" : "good");
}

void QvFinishPages::openPendingFolder() {
    const std::wstring folder = pendingFolder();
    showWarning(lwOpenInDesktop(folder) ? L"已弹出文件夹，请在文件夹当中查看"
                                        : L"无法打开文件夹，请自行查看：" + folder);
}
