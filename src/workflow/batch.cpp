#include "workflow/batch.h"

#include <unordered_set>

#include "foundation/check.h"
#include "foundation/format.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/time.h"
#include "workflow/batch_folders.h"
#include "workflow/batch_log.h"
#include "workflow/exam_info_cache.h"
#include "workflow/ocr_job.h"
#include "workflow/posts.h"
#include "workflow/standard_paper.h"
#include "workflow/upload_results.h"
#include "workflow/upload_run.h"

namespace {

// False when the folder's sheets must not be added.
bool openBatchFor(const std::wstring& folder) {
    const std::wstring self = lwWithoutTrailingSlash(folder);
    const std::wstring parent = lwWithoutTrailingSlash(lwDirName(self));
    const bool inEarlierBatch = lwDirName(parent) == lwWithTrailingBackslash(qvConfig.get().paperFolder);
    if (inEarlierBatch && lwFileName(self) == kUploadedFolderName) {
        qvPostPlainMessageBox(L"该文件夹里面的试卷已上传，请勿重复上传！");
        return false;
    }
    if (qvWorkTask.itemCount() == 0)
        qvBeginTask(! inEarlierBatch, inEarlierBatch ? lwFileName(parent) : kTemporaryTaskName);
    return true;
}

// The caller holds the lock. Returns the new item's index.
unsigned appendItem(const std::wstring& path, bool scanned) {
    QvWorkTaskItem& item = qvWorkTask.taskArray.emplace_back();
    item.imagePath = path;
    item.scanned = scanned;
    return qvWorkTask.itemCount() - 1;
}

int appendNewFiles(const std::vector<std::wstring>& files) {
    const LwMutexLocker locker(qvWorkTask.lock);
    std::unordered_set<std::wstring> known;
    for (const QvWorkTaskItem& item : qvWorkTask.taskArray)
        known.insert(item.imagePath);
    int added = 0;
    for (const std::wstring& file : files) {
        if (known.insert(file).second) {
            appendItem(file, false);
            ++added;
        }
    }
    return added;
}

bool mayStartAfresh() {
    if (qvWorkStep == QV_WORK_STEP_UPLOAD_FINISHED)
        return true;
    qvLog(L"异常：非上传完成状态尝试进入添加试卷状态");
    return false;
}

std::vector<QvWorkTaskItem> takeItems() {
    const LwMutexLocker locker(qvWorkTask.lock);
    return std::exchange(qvWorkTask.taskArray, {});
}

// A scan exists nowhere else, and left in the scan folder it would be mixed up with the next batch's.
void setScansAside(std::vector<QvWorkTaskItem> items) {
    const LwCalendarTime now = lwLocalTime(qvNowMs());
    const std::wstring folder =
        lwWithTrailingBackslash(lwWithTrailingBackslash(qvConfig.get().scanFolder) +
                                qvFormatWstring(L"未处理%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day,
                                                now.hour, now.minute, now.second));
    for (QvWorkTaskItem& item : items) {
        if (item.scanned && ! item.isDone() && lwCreateDirectories(folder))
            qvMovePaperToFolder(item, folder);
    }
}

}  // namespace

int qvAddPapers(const std::vector<std::wstring>& files, const std::wstring& folder, bool temporary) {
    const QV_WORK_STEP step = qvWorkStep;
    if (step != QV_WORK_STEP_LOADING && step != QV_WORK_STEP_ADD_PAPERS) {
        qvLogf(L"异常：%d状态尝试添加试卷", static_cast<int>(step));
        return 0;
    }
    if (temporary)
        qvBeginTask(true, kTemporaryTaskName);
    else if (! openBatchFor(folder))
        return 0;
    const int added = appendNewFiles(files);
    qvPostScanCount(qvWorkTask.itemCount());
    qvPostLoadPath(folder);
    return added;
}

void qvAddPaperFolder(const std::wstring& folder) {
    const std::vector<std::wstring> files = qvListImages(folder);
    if (! files.empty())
        qvAddPapers(files, folder, false);
}

void qvAddScannedPaper(const std::wstring& path) {
    unsigned index = 0;
    bool joined = false;
    {
        const LwMutexLocker locker(qvWorkTask.lock);
        if (qvWorkTask.taskArray.empty())
            qvBeginTask(true, kTemporaryTaskName);
        index = appendItem(path, true);
        joined = qvUploadRun.admitSheet();
    }
    qvPostScanCount(index + 1);
    if (joined) {
        qvMoveItemToFolder(index, qvWorkTask.read(&QvWorkTask::pendingFolder));
        qvPostOcrTask(index);
    }
}

void qvNewTask() {
    if (! mayStartAfresh())
        return;
    takeItems();
    qvPostScanCount(0);
    qvClearStandardPaper();
    qvExamInfoCache.clear();
    qvUploadResults.clear();
    qvSetWorkStep(QV_WORK_STEP_ADD_PAPERS);
    qvLogToTempFolder(qvConfig.get());
}

void qvReAddFailedPapers() {
    if (! mayStartAfresh())
        return;
    std::vector<std::wstring> failed;
    for (const QvWorkTaskItem& item : takeItems()) {
        if (item.uploadState != QV_TASK_STATE_SUCCESS)
            failed.push_back(item.imagePath);
    }
    qvNewTask();
    qvAddPapers(failed, qvWorkTask.read(&QvWorkTask::pendingFolder), true);
}

void qvClearTask() {
    QV_ASSERT(qvWorkStep != QV_WORK_STEP_5_READY_UPLOAD);
    if (qvWorkStep == QV_WORK_STEP_UPLOADING || qvWorkStep == QV_WORK_STEP_UPLOAD_FINISHED) {
        qvRenameTaskFolder();
        qvWorkStep = QV_WORK_STEP_UPLOAD_FINISHED;
        takeItems();
    } else {
        setScansAside(takeItems());
    }
    const LwMutexLocker locker(qvWorkTask.lock);
    qvWorkTask.taskFolder = qvWorkTask.pendingFolder = qvWorkTask.uploadedFolder = qvWorkTask.abnormalFolder = L"";
    qvPostScanCount(0);
}
