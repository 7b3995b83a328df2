#include "workflow/upload_job.h"

#include "foundation/log.h"
#include "foundation/paths.h"
#include "platform/files.h"
#include "workflow/batch_folders.h"
#include "workflow/exam_calls.h"
#include "workflow/exam_info_cache.h"
#include "workflow/posts.h"
#include "workflow/result_image.h"
#include "workflow/standard_paper.h"
#include "workflow/upload_results.h"
#include "workflow/upload_run.h"

LwThreadPool qvUploadPool;

namespace {

// Failed sheets are tried again by the operator, all together.
constexpr int kSheetAttempts = 1;

QvCallResult logged(const QvCallResult& result, const std::wstring& failureLine) {
    if (! result.ok())
        qvLog(failureLine + result.text());
    return result;
}

QvCallResult failure(QV_TASK_STATE state, const std::wstring& message = {}) {
    return {state, 0, message};
}

// The image goes as it was scanned, for somebody at the service to deal with.
QvCallResult uploadUnrecognised(QvWorkTaskItem& item, QvServer& server) {
    if (! qvConfig.get().uploadUnrecognised || qvExamMatchMode != QV_EXAM_MATCH_SELECTED)
        return failure(QV_TASK_STATE_RECOGNITION_ERROR);
    const std::optional<std::wstring> stem = qvSheetStem(item.imagePath);
    if (! stem)
        return failure(QV_TASK_STATE_FILE_UNREADABLE);
    const std::string prefix = "error/" + qvWorkTask.read(&QvWorkTask::ossPrefix);
    QvCallResult result = qvPutFile(server, kSheetAttempts, item.imagePath, prefix,
                                    *stem + lwFileExtension(item.imagePath), item.imageUrl);
    if (result.ok())
        qvUploadResults.addErrorUrl(qvExamInfo.get(), item.imageUrl);
    return result;
}

// An answer card designed on the service has no picture there yet; the first sheet serves as one.
QvCallResult supplyStandardPaper(const QvWorkTaskItem& item, QvServer& server, const QvExamInfo& exam) {
    if (exam.examSheetId.empty())
        return {};
    bool held = false;
    QvCallResult asked = logged(qvAskForStandardPaper(server, exam, held), kStandardQueryFailed);
    if (! asked.ok() || held)
        return asked;
    return logged(qvCall(server, whileFailed, &QvServer::uploadStandardPaperInfo, exam, item.paperInfo, item.imageUrl),
                  kStandardUploadFailed);
}

// In a batch of several examinations, the first sheet of each does what the upload start does otherwise.
QvCallResult openExam(const QvWorkTaskItem& item, QvServer& server, const QvExamInfo& exam) {
    QvCallResult result;
    qvUploadResults.openOnce(exam, [&] {
        result = supplyStandardPaper(item, server, exam);
        if (result.ok())
            logged(qvSendStartNotice(server, exam), kStartNoticeFailed);
    });
    return result;
}

QvCallResult send(QvWorkTaskItem& item, QvServer& server, const QvExamInfo& exam, const QvPaperInfo& model) {
    const size_t strips = item.paperInfo.errorGrids.size();
    if (exam.markingMode == QV_MARKING_MODE_ERROR_REGISTRY_FORM && strips != model.errorGrids.size()) {
        qvLogf(L"错误：表格数量不符，识别到%d个，标准%d个", strips, model.errorGrids.size());
        return failure(QV_TASK_STATE_ERROR_GRID_COUNT_DIFFERS);
    }
    QvCallResult result =
        qvPutFile(server, kSheetAttempts, item.resultImagePath, qvWorkTask.read(&QvWorkTask::ossPrefix),
                  lwFileName(item.resultImagePath), item.imageUrl);
    if (result.ok() && qvExamMatchMode != QV_EXAM_MATCH_SELECTED)
        result = openExam(item, server, exam);
    if (result.ok())
        result = logged(qvSendPaperData(server, exam, item.paperInfo, item.imageUrl), L"错误：上传信息出错，");
    return result;
}

QvCallResult uploadForExam(QvWorkTaskItem& item, QvServer& server, const QvExamInfo& exam, const QvPaperInfo& model) {
    item.paperInfo.examName = model.examName;
    item.paperInfo.paperCode = model.paperCode;
    QvCallResult result = send(item, server, exam, model);
    qvUploadResults.count(exam, result.ok());
    qvPostNetworkStatus(result.connected() && result.state != QV_TASK_STATE_STORAGE_ERROR);
    return result;
}

QvCallResult qvUploadPaper(QvWorkTaskItem& item, QvServer& server) {
    if (item.ocrState != QV_TASK_STATE_SUCCESS)
        return uploadUnrecognised(item, server);
    if (qvExamMatchMode == QV_EXAM_MATCH_SELECTED)
        return uploadForExam(item, server, qvExamInfo.get(), *qvUploadRun.standardPaper());
    std::wstring message;
    const QvExamInfoCacheEntry* exam = qvExamInfoCache.fetch(server, item.paperInfo.paperNumber, message);
    if (! exam || ! exam->hasStandard)
        return failure(QV_TASK_STATE_EXAM_LOOKUP_FAILED, message);
    return uploadForExam(item, server, exam->examInfo, exam->standardPaper);
}

void fileAway(QvWorkTaskItem& item) {
    if (! item.resultImagePath.empty())
        lwDeleteFile(std::exchange(item.resultImagePath, {}));
    if (item.uploadState == QV_TASK_STATE_SUCCESS)
        qvMovePaperToFolder(item,
                            qvWorkTask.read(item.isDone() ? &QvWorkTask::uploadedFolder : &QvWorkTask::abnormalFolder));
    item.keepSummary();
}

void qvUploadThreadFunction(unsigned index) {
    QvWorkTaskItem item = qvWorkTask.claim(index, &QvWorkTaskItem::uploadState);
    if (item.uploadState == QV_TASK_STATE_WAITING) {
        qvPostTaskRow(index);
        const QvCallResult result = qvUploadPaper(item, *qvServerConnectorPool.acquire());
        item.uploadState = result.state;
        item.uploadCode = result.code;
        item.uploadMessage = result.message;
    }
    fileAway(item);
    const bool uploaded = item.uploadState == QV_TASK_STATE_SUCCESS;
    qvWorkTask.setItem(index, std::move(item));
    qvPostTaskRow(index);
    qvUploadRun.countUpload(uploaded);
}

}  // namespace

void qvPostUploadTask(unsigned index) {
    qvUploadPool.post(lwMakeTask(qvUploadThreadFunction, index));
}
