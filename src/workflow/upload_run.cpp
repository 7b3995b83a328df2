#include "workflow/upload_run.h"

#include "workflow/posts.h"
#include "workflow/standard_paper.h"
#include "workflow/upload_finish.h"
#include "workflow/work_task.h"

QvUploadRun qvUploadRun;

namespace {

void resetForRun(QvWorkTaskItem& item) {
    QvWorkTaskItem fresh;
    fresh.imagePath = std::move(item.imagePath);
    fresh.scanned = item.scanned;
    item = std::move(fresh);
}

}  // namespace

std::vector<unsigned> QvUploadRun::open(bool modelOnly) {
    auto paper = std::make_shared<QvPaperInfo>(qvStandardPaper.get());
    const LwMutexLocker locker(qvWorkTask.lock);
    model = std::move(paper);
    phase = Phase::Open;
    std::vector<unsigned> indices;
    for (auto index = qvWorkTask.firstNotDone(0); index; index = qvWorkTask.firstNotDone(*index + 1)) {
        resetForRun(qvWorkTask.taskArray[*index]);
        indices.push_back(*index);
    }
    qvWorkTask.resetCounters();
    qvWorkTask.total = modelOnly ? 1 : static_cast<int>(indices.size());
    qvWorkTask.ocrOk = qvWorkTask.uploadOk = modelOnly ? 1 : 0;
    qvWorkTask.ocrTimer.start();
    qvWorkTask.uploadTimer.start();
    qvPostUploadSpeed(0, 0, 0);
    advance();
    qvSetWorkStep(QV_WORK_STEP_5_READY_UPLOAD);
    return indices;
}

bool QvUploadRun::admitSheet() {
    const LwMutexLocker locker(qvWorkTask.lock);
    if (phase == Phase::Closed)
        return false;
    ++qvWorkTask.total;
    advance();
    return true;
}

void QvUploadRun::countRecognition(bool succeeded) {
    const LwMutexLocker locker(qvWorkTask.lock);
    ++(succeeded ? qvWorkTask.ocrOk : qvWorkTask.ocrFailed);
    advance();
}

void QvUploadRun::countUpload(bool succeeded) {
    const LwMutexLocker locker(qvWorkTask.lock);
    ++(succeeded ? qvWorkTask.uploadOk : qvWorkTask.uploadFailed);
    advance();
}

void QvUploadRun::seal() {
    const LwMutexLocker locker(qvWorkTask.lock);
    if (phase != Phase::Open)
        return;
    phase = Phase::Sealed;
    advance();
}

void QvUploadRun::close() {
    const LwMutexLocker locker(qvWorkTask.lock);
    phase = Phase::Closed;
    model.reset();
}

std::shared_ptr<QvPaperInfo> QvUploadRun::standardPaper() {
    const LwMutexLocker locker(qvWorkTask.lock);
    return model;
}

// The progress is posted under the lock, so the window never sees it go backwards.
void QvUploadRun::advance() {
    QvWorkTask& task = qvWorkTask;
    qvPostUploadProgress(task.total, task.ocrOk, task.ocrFailed, task.uploadOk, task.uploadFailed);
    if (phase != Phase::Sealed || task.ocrOk + task.ocrFailed < task.total)
        return;
    task.ocrTimer.stop();
    if (task.uploadOk + task.uploadFailed < task.total)
        return;
    close();
    qvPostUploadFinishTask();
}
