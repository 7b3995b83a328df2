// The upload of the one sheet that the operator is looking at, with the corrections made to it.
#include "foundation/log.h"
#include "foundation/paths.h"
#include "ocr/questions/score_box.h"
#include "workflow/application.h"
#include "workflow/batch_folders.h"
#include "workflow/calibration.h"
#include "workflow/exam_calls.h"
#include "workflow/posts.h"
#include "workflow/result_image.h"
#include "workflow/shown_paper.h"
#include "workflow/standard_paper.h"
#include "workflow/upload.h"
#include "workflow/upload_finish.h"

namespace {

bool writeImage(QvWorkTaskItem& item, const cv::Mat& image) {
    const std::wstring folder = qvConfig.get().tempFolder;
    lwCreateDirectories(folder);
    const std::optional<std::wstring> stem = qvSheetStem(item.imagePath);
    item.resultImagePath = folder + stem.value_or(L"") + lwFileExtension(item.imagePath);
    if (stem && qvWriteImage(item.resultImagePath, image))
        return true;
    qvLog(L"保存试卷图片失败: " + item.resultImagePath);
    qvPostWarningForWaitBox(L"保存试卷图片失败，请检查磁盘空间或权限，或者联系管理员！");
    return false;
}

// Each step that fails puts its warning in place of the wait box.
bool send(QvWorkTaskItem& item, const cv::Mat& image, const QvExamInfo& exam) {
    const std::string prefix = qvSetObjectPrefix(exam);
    const QvServerLease server = qvServerConnectorPool.acquire();
    if (qvUploadStandardPaper(*server, image, item.paperInfo, exam, prefix) != QV_TASK_STATE_SUCCESS)
        return false;
    if (qvWorkTask.uploadOk == 0 && ! qvSucceeded(qvSendStartNotice(*server, exam), kStartNoticeFailed))
        return false;
    const std::wstring& path = item.resultImagePath;
    if (! qvSucceeded(qvPutFile(*server, kCallAttempts, path, prefix, lwFileName(path), item.imageUrl),
                      L"上传试卷图片失败，"))
        return false;
    // The operator may have moved the boxes since they were read.
    qvScoreBoxesDiscern(item.paperInfo.questions, image, qvConfig.get().discern);
    const QvCallResult sent = retry(
        kCallAttempts, [](const QvCallResult& result) { return whileTransient(result.state); },
        [&] { return qvSendPaperData(*server, exam, item.paperInfo, item.imageUrl); });
    return qvSucceeded(sent, L"上传试卷信息失败，");
}

void recordUploaded(unsigned index, QvWorkTaskItem item) {
    item.ocrState = item.uploadState = QV_TASK_STATE_SUCCESS;
    item.keepSummary();
    qvMovePaperToFolder(item, qvWorkTask.read(&QvWorkTask::uploadedFolder));
    qvWorkTask.setItem(index, std::move(item));
    ++qvWorkTask.total;
    ++qvWorkTask.ocrOk;
    ++qvWorkTask.uploadOk;
}

void goOnToNextSheet(const QvExamInfo& exam) {
    const std::optional<unsigned> next = qvWorkTask.firstNotDone(0);
    if (! next) {
        const QvCallResult notice = qvSendFinishNotice(*qvServerConnectorPool.acquire(), whileTransient, exam);
        qvShowUploadFinished();
        qvPostWarningForWaitBox(notice.ok() ? L"" : L"上传完成通知失败，" + notice.text());
    } else if (! qvRecognisePaperThreadFunction(*next)) {
        qvSetWorkStep(QV_WORK_STEP_CALIBRATE_PAGES);
        qvShowNextPaperThreadFunction({}, *next);
    }
}

void qvUploadSinglePaperThreadFunction(const cv::Mat& image, const QvPaperInfo& paper, const QvExamInfo& exam) {
    if (image.empty()) {
        qvPostWarningForWaitBox(L"图片为空，不能上传");
        return;
    }
    qvRenameTaskFolder();
    const unsigned index = qvWorkTask.shownIndex;
    QvWorkTaskItem item = qvWorkTask.item(index);
    item.paperInfo = paper;
    if (writeImage(item, image) && send(item, image, exam)) {
        recordUploaded(index, std::move(item));
        goOnToNextSheet(exam);
    }
}

}  // namespace

void qvPostUploadSinglePaper(const QvExamInfo& exam) {
    qvWorkFlowPool.post(
        lwMakeTask(qvUploadSinglePaperThreadFunction, qvStandardImage.get(), qvStandardPaper.get(), exam));
}
