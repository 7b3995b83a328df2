#include "workflow/ocr_job.h"

#include "foundation/log.h"
#include "ocr/test_paper_discern.h"
#include "platform/files.h"
#include "workflow/exam_info_cache.h"
#include "workflow/posts.h"
#include "workflow/result_image.h"
#include "workflow/standard_paper.h"
#include "workflow/upload_job.h"
#include "workflow/upload_run.h"
#include "workflow/work_task.h"

LwThreadPool qvOcrPool;

namespace {

QV_TASK_STATE readAgainstSelectedExam(QvWorkTaskItem& item, cv::Mat& joined, const QvDiscernParams& params) {
    return qvDiscernPaperFile(item.imagePath, joined, item.paperInfo, params, qvExamInfo.get().markingMode,
                              qvUploadRun.standardPaper().get(), true);
}

QV_TASK_STATE readErrorRegistryForm(QvWorkTaskItem& item, cv::Mat& joined, const QvDiscernParams& params) {
    const QV_TASK_STATE state = qvDiscernPaperFile(item.imagePath, joined, item.paperInfo, params,
                                                   QV_MARKING_MODE_ERROR_REGISTRY_FORM, nullptr, true);
    return qvPaperNumberText(item.paperInfo.paperNumber).empty() ? QV_TASK_STATE_PAPER_NUMBER_UNREAD : state;
}

QV_TASK_STATE failure(QV_TASK_STATE state, const wchar_t* logLine) {
    qvLog(logLine);
    return state;
}

QV_TASK_STATE readAgainstOwnExam(QvWorkTaskItem& item, cv::Mat& joined, QvDiscernParams params) {
    qvLog(L"正在识别: " + item.imagePath);
    const cv::Mat image = qvLoadScan(item.imagePath);
    if (image.empty())
        return failure(QV_TASK_STATE_FILE_UNREADABLE, L"图片无法读取");
    QvPaperNumberInfo number;
    if (! qvPreDiscernPaperNumberQrCode(number, image, params))
        return failure(QV_TASK_STATE_PAPER_NUMBER_UNREAD, L"无法识别试卷编号");
    QvExamInfoCacheEntry* exam = qvExamInfoCache.find(number, item.ocrMessage);
    if (! exam || ! exam->hasStandard)
        return failure(QV_TASK_STATE_EXAM_LOOKUP_FAILED, L"试卷编号不存在或标准试卷信息不存在");

    // The code has chosen the model paper, so there is nothing to check, and the upload must find the same one.
    params.checkPaperId = QV_CHECK_NONE;
    const QV_TASK_STATE state =
        qvDiscernPaper(image, joined, item.paperInfo, params, exam->examInfo.markingMode, &exam->standardPaper, true);
    item.paperInfo.paperNumber = number;
    return state;
}

QV_TASK_STATE read(QvWorkTaskItem& item, cv::Mat& joined, const QvDiscernParams& params) {
    switch (qvExamMatchMode) {
        case QV_EXAM_MATCH_SELECTED: return readAgainstSelectedExam(item, joined, params);
        case QV_EXAM_MATCH_ERROR_REGISTRY: return readErrorRegistryForm(item, joined, params);
        default: return readAgainstOwnExam(item, joined, params);
    }
}

QV_TASK_STATE writeResultImage(QvWorkTaskItem& item, const cv::Mat& joined, const std::wstring& folder) {
    const std::optional<std::wstring> stem = qvSheetStem(item.imagePath);
    if (! stem)
        return QV_TASK_STATE_FILE_UNREADABLE;
    item.resultImagePath = folder + *stem + L".jpg";
    if (qvWriteImage(item.resultImagePath, joined, LwSync::None))
        return QV_TASK_STATE_SUCCESS;
    qvLog(L"错误：文件写入失败 " + item.resultImagePath);
    return QV_TASK_STATE_FILE_UNWRITABLE;
}

void storeUnlessStopped(unsigned index, const QvWorkTaskItem& item) {
    {
        const LwMutexLocker locker(qvWorkTask.lock);
        if (QvWorkTaskItem& stored = qvWorkTask.taskArray[index]; stored.uploadState == QV_TASK_STATE_WAITING) {
            stored = item;
            return;
        }
    }
    lwDeleteFile(item.resultImagePath);
}

void qvOcrThreadFunction(unsigned index) {
    QvWorkTaskItem item = qvWorkTask.claim(index, &QvWorkTaskItem::ocrState);
    if (item.ocrState == QV_TASK_STATE_WAITING) {
        qvPostTaskRow(index);
        item.discern();
        storeUnlessStopped(index, item);
        qvPostTaskRow(index);
    }
    qvPostUploadTask(index);
    qvUploadRun.countRecognition(item.ocrState == QV_TASK_STATE_SUCCESS);
}

}  // namespace

bool QvWorkTaskItem::discern() {
    const QvConfig config = qvConfig.get();
    cv::Mat joined;
    ocrState = read(*this, joined, config.discern);
    if (ocrState == QV_TASK_STATE_SUCCESS)
        ocrState = writeResultImage(*this, joined, config.tempFolder);
    return ocrState == QV_TASK_STATE_SUCCESS;
}

void qvPostOcrTask(unsigned index) {
    qvOcrPool.post(lwMakeTask(qvOcrThreadFunction, index));
}
