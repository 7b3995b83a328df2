#include "workflow/work_task.h"

#include <algorithm>

#include "foundation/check.h"

QvWorkTask qvWorkTask;

void QvWorkTaskItem::keepSummary() {
    QvPaperInfo summary;
    summary.paperNumber = paperInfo.paperNumber;
    summary.absent = paperInfo.absent;
    summary.studentId = paperInfo.studentId;
    summary.examName = paperInfo.examName;
    summary.paperCode = paperInfo.paperCode;
    // Ten boxes, fills and texts for every digit are most of an identity's size.
    summary.studentId.number.itemPos = {};
    summary.studentId.number.itemProb = {};
    summary.studentId.number.itemText = {};
    paperInfo = std::move(summary);
}

unsigned QvWorkTask::itemCount() {
    const LwMutexLocker locker(lock);
    return static_cast<unsigned>(taskArray.size());
}

QvWorkTaskItem QvWorkTask::item(unsigned index) {
    const LwMutexLocker locker(lock);
    QV_ASSERT(index < qvWorkTask.taskArray.size());
    return taskArray[index];
}

QvWorkTaskItem QvWorkTask::claim(unsigned index, QV_TASK_STATE QvWorkTaskItem::*state) {
    const LwMutexLocker locker(lock);
    QvWorkTaskItem copy = item(index);
    if (copy.*state == QV_TASK_STATE_WAITING)
        taskArray[index].*state = QV_TASK_STATE_PROCESSING;
    return copy;
}

void QvWorkTask::setItem(unsigned index, QvWorkTaskItem item) {
    const LwMutexLocker locker(lock);
    QV_ASSERT(index < qvWorkTask.taskArray.size());
    taskArray[index] = std::move(item);
}

std::optional<unsigned> QvWorkTask::firstNotDone(unsigned from) {
    const LwMutexLocker locker(lock);
    for (unsigned index = from; index < taskArray.size(); ++index) {
        if (! taskArray[index].isDone())
            return index;
    }
    return std::nullopt;
}

void QvWorkTask::resetCounters() {
    const LwMutexLocker locker(lock);
    for (std::atomic<int>* counter : {&total, &ocrOk, &ocrFailed, &uploadOk, &uploadFailed})
        *counter = 0;
}

QvUploadSpeed qvUploadSpeed() {
    const LwMutexLocker locker(qvWorkTask.lock);
    // The first second counts as a whole one, or the rates would start out absurd.
    const auto rate = [](int sheets, const LwTimer& timer) { return sheets / std::max(timer.elapsed(), 1.0); };
    return {qvWorkTask.uploadTimer.elapsed(), rate(qvWorkTask.ocrOk + qvWorkTask.ocrFailed, qvWorkTask.ocrTimer),
            rate(qvWorkTask.uploadOk + qvWorkTask.uploadFailed, qvWorkTask.uploadTimer)};
}
