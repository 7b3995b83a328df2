#include "workflow/posts.h"

#include "foundation/ui_thread.h"

std::atomic<QvMainWindow*> qvMainFramePtr = nullptr;

namespace {

// The window is looked up when the task runs, so a task that outlives it does no harm.
template <typename... Params, typename... Args>
void post(void (QvMainWindow::*method)(Params...), const Args&... args) {
    if (! qvMainFramePtr)
        return;
    lwPostToUiThread(lwMakeTask([method, args...] {
        if (QvMainWindow* window = qvMainFramePtr)
            (window->*method)(args...);
    }));
}

}  // namespace

void QvCloseWindowCallback::onResult(QVMB_RESULT result) {
    QvMainWindow* window = qvMainFramePtr;
    if (window && (always || result == QVMB_RESULT_OK))
        window->closeWindow();
}

void qvPostWorkStep(QV_WORK_STEP step) {
    post(&QvMainWindow::setWorkStep, step);
}

void qvPostWindowTitle(const std::wstring& title) {
    post(&QvMainWindow::setWindowTitle, title);
}

void qvPostSoftName(const std::wstring& name) {
    post(&QvMainWindow::setSoftName, name);
}

void qvPostNetworkStatus(bool ok) {
    post(&QvMainWindow::showNetworkStatus, ok);
}

void qvPostScanCount(unsigned count) {
    post(&QvMainWindow::showScanCount, count);
}

void qvPostScanningState(bool scanning) {
    post(&QvMainWindow::showScanningState, scanning);
}

void qvPostLoadPath(const std::wstring& folder) {
    post(&QvMainWindow::showLoadPath, folder);
}

void qvPostExamInfo() {
    post(&QvMainWindow::showExamInfo);
}

void qvPostExamList(const std::vector<QvExamInfo>& exams, int pageCount, int page) {
    post(&QvMainWindow::showExamList, exams);
    post(&QvMainWindow::showExamListPage, pageCount, page);
}

void qvPostGradeList(const std::vector<QvGradeInfo>& grades) {
    post(&QvMainWindow::showGradeList, grades);
}

void qvPostSubjectList(const std::vector<QvSubjectInfo>& subjects) {
    post(&QvMainWindow::showSubjectList, subjects);
}

void qvPostResetPagePosition() {
    post(&QvMainWindow::resetPagePosition);
}

void qvPostManualPagePosition(const cv::Mat& image, int dpi, const cv::RotatedRect& suggestion) {
    post(&QvMainWindow::showManualPagePosition, image, dpi, suggestion);
}

void qvPostPaperCheck() {
    post(&QvMainWindow::showPaperCheck);
}

void qvPostUploadProgress(int total, int ocrOk, int ocrFailed, int uploadOk, int uploadFailed) {
    post(&QvMainWindow::showUploadProgress, total, ocrOk, ocrFailed, uploadOk, uploadFailed);
}

void qvPostUploadSpeed(double elapsedSeconds, double ocrRate, double uploadRate) {
    post(&QvMainWindow::showUploadSpeed, elapsedSeconds, ocrRate, uploadRate);
}

void qvPostTaskRow(unsigned index) {
    post(&QvMainWindow::updateTaskRow, index);
}

void qvPostFinishCounts(int uploadOk, int uploadFailed, int ocrFailed) {
    post(&QvMainWindow::showFinishCounts, uploadOk, uploadFailed, ocrFailed);
}

void qvPostMessageBox(const std::wstring& message, const LwObjectPtr<QvMessageBoxCallBack>& callback,
                      QVMB_BUTTONS buttons, QVMB_ICON icon, const std::wstring& title) {
    post(&QvMainWindow::showMessageBox, QvMessageBoxRequest{message, callback, buttons, icon, title});
}

void qvPostPlainMessageBox(const std::wstring& message) {
    qvPostMessageBox(message, nullptr);
}

void qvPostMessageBoxText(const std::wstring& text) {
    post(&QvMainWindow::setWaitBoxText, text);
}

void qvPostCloseMessageBox() {
    post(&QvMainWindow::closeWaitBox);
}

void qvPostWarningForWaitBox(const std::wstring& message) {
    qvPostCloseMessageBox();
    if (! message.empty())
        qvPostPlainMessageBox(message);
}
