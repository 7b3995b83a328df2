#include "workflow/upload.h"

#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "workflow/application.h"
#include "workflow/batch_folders.h"
#include "workflow/batch_log.h"
#include "workflow/exam_calls.h"
#include "workflow/exam_lookup.h"
#include "workflow/ocr_job.h"
#include "workflow/posts.h"
#include "workflow/scanner/scanner.h"
#include "workflow/standard_paper.h"
#include "workflow/upload_run.h"

namespace {

// Without a scanner to ask, no further sheet can come.
void scanOnOrSeal() {
    if (! qvScanner.requestScan(kQvScanAll))
        qvUploadRun.seal();
}

class QvScannerFinishMsgBoxCallBack : public QvMessageBoxCallBack {
public:
    void onResult(QVMB_RESULT result) override {
        if (result == QVMB_RESULT_OK)
            scanOnOrSeal();
        else
            qvUploadRun.seal();
    }
};

bool mayStartUpload() {
    const QV_WORK_STEP step = qvWorkStep;
    if (step == QV_WORK_STEP_CONFIRM_EXAM || step == QV_WORK_STEP_SELECT_EXAM || step == QV_WORK_STEP_EDIT_QUESTIONS ||
        step == QV_WORK_STEP_UPLOAD_FINISHED)
        return true;
    qvLogf(L"异常：%d状态尝试进入上传状态", static_cast<int>(step));
    qvPostCloseMessageBox();
    return false;
}

// For such an examination only the model paper comes from here.
bool takesModelOnly(const QvExamInfo& exam) {
    return exam.schoolUpload == 1 && exam.platformType == 1 && exam.markingMode == QV_MARKING_MODE_TRACELESS;
}

std::string prepareBatch(const QvExamInfo& exam, const QvConfig& config) {
    // The disk may have refused the batch's folders when it was opened.
    if (const std::wstring folder = qvWorkTask.read(&QvWorkTask::taskFolder); ! folder.empty())
        qvSetTaskFolders(folder);
    qvRenameTaskFolder();
    lwDeleteDirectory(config.tempFolder);
    lwCreateDirectories(config.tempFolder);
    qvWorkTask.resetCounters();
    std::string prefix = qvSetObjectPrefix(exam);
    qvLogf(L"准备上传，共%d份试卷，OSS: %s", qvWorkTask.itemCount(),
           lwUtf8ToWstring(config.oss.bucket + " " + config.oss.endPoint + "/" + prefix));
    return prefix;
}

// Sends the model paper and the start notice. A failure replaces the wait box.
bool openSelectedExam(const QvExamInfo& exam, const std::string& prefix) {
    const QvServerLease server = qvServerConnectorPool.acquire();
    QvCallResult result;
    result.state = qvUploadStandardPaper(*server, qvStandardImage.get(), qvStandardPaper.get(), exam, prefix);
    if (result.ok()) {
        result = qvSendStartNotice(*server, exam);
        qvSucceeded(result, kStartNoticeFailed);
    }
    qvPostNetworkStatus(result.connected());
    return result.ok();
}

// Every image is in the pending folder before the operator can close the program, so that a run cut short can be
// taken up from there. Recognition starts with the first. Returns whether any queued sheet is a scan.
bool queueSheets(bool modelOnly) {
    const std::wstring pending = qvWorkTask.read(&QvWorkTask::pendingFolder);
    bool anyScanned = false;
    for (const unsigned index : qvUploadRun.open(modelOnly)) {
        qvMoveItemToFolder(index, pending);
        if (! modelOnly) {
            anyScanned |= qvWorkTask.item(index).scanned;
            qvPostOcrTask(index);
        }
    }
    return anyScanned;
}

}  // namespace

void qvPostStartUpload(bool newLog) {
    if (! mayStartUpload())
        return;
    // Asked again, because a request that was queued before this one may have started a run.
    qvWorkFlowPool.post(lwMakeTask([newLog] {
        if (mayStartUpload())
            qvStartUploadThreadFunction(newLog);
    }));
}

void qvStartUploadThreadFunction(bool newLog) {
    const QvExamInfo exam = qvExamInfo.get();
    const QvConfig config = qvConfig.get();
    qvLogToBatchFolder(newLog);
    // A model paper is at hand by now, wherever it came from.
    if (const std::wstring refusal = qvUploadRefusal(exam, true); ! refusal.empty()) {
        qvPostWarningForWaitBox(refusal);
        return;
    }
    qvPostMessageBoxText(kWaitBoxText);
    const std::string prefix = prepareBatch(exam, config);
    if (qvExamMatchMode == QV_EXAM_MATCH_SELECTED && ! openSelectedExam(exam, prefix))
        return;

    const bool anyScanned = queueSheets(takesModelOnly(exam));
    qvServerStandardPaper.set({});
    qvPostScanCount(qvWorkTask.itemCount());
    qvSetWorkStep(QV_WORK_STEP_UPLOADING);
    qvPostCloseMessageBox();
    // Logged before the run is sealed: a sealed run may end at once and send its log away.
    const bool scanning = config.scanWhileUpload && anyScanned && ! newLog && qvScanner.requestScan(kQvScanAll);
    qvLog(L"开始上传");
    if (! scanning)
        qvUploadRun.seal();
}

void qvStopUpload() {
    if (! qvIsUploading()) {
        qvLog(L"异常：非上传状态尝试停止上传");
        return;
    }
    const LwMutexLocker locker(qvWorkTask.lock);
    for (QvWorkTaskItem& item : qvWorkTask.taskArray) {
        for (QV_TASK_STATE* state : {&item.ocrState, &item.uploadState}) {
            if (*state == QV_TASK_STATE_WAITING)
                *state = QV_TASK_STATE_CANCELLED;
        }
    }
    qvLog(L"已取消上传");
    qvPostScanCount(qvWorkTask.itemCount());
}

void qvAskContinueScan() {
    if (qvWorkStep == QV_WORK_STEP_UPLOADING) {
        qvPostMessageBox(L"扫描仪无纸，是否继续扫描上传？(请先放好试卷再点击确定)",
                         lwMakeObject<QvScannerFinishMsgBoxCallBack>(), QVMB_BUTTONS_OK_CANCEL);
    }
}
