#include "ui/main_frame.h"

#include <QKeyEvent>
#include <QPushButton>

#include "foundation/check.h"
#include "ui/dialogs/message_box.h"
#include "ui/working_folders.h"
#include "workflow/application.h"
#include "workflow/standard_paper.h"

namespace {

QvPage pageOf(QV_WORK_STEP step) {
    switch (step) {
        case QV_WORK_STEP_LOADING: return QvPage::Loading;
        case QV_WORK_STEP_ADD_PAPERS: return QvPage::Scan;
        case QV_WORK_STEP_CONFIRM_EXAM: return QvPage::ExamCheck;
        case QV_WORK_STEP_SELECT_EXAM: return QvPage::ExamList;
        case QV_WORK_STEP_CALIBRATE_PAGES: return QvPage::Position;
        case QV_WORK_STEP_EDIT_QUESTIONS: return QvPage::Editor;
        case QV_WORK_STEP_5_READY_UPLOAD:
        case QV_WORK_STEP_UPLOADING: return QvPage::Upload;
        case QV_WORK_STEP_UPLOAD_FINISHED: break;
    }
    QV_ASSERT(step == QV_WORK_STEP_UPLOAD_FINISHED);
    return qvExamMatchMode == QV_EXAM_MATCH_SELECTED ? QvPage::Finish : QvPage::MixedFinish;
}

bool isSpaceOrEnter(const QEvent& event) {
    if (event.type() != QEvent::KeyPress && event.type() != QEvent::KeyRelease)
        return false;
    const int key = static_cast<const QKeyEvent&>(event).key();
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The press takes the focus from an open cell editor, whose refusal may put a box over the button meanwhile.
bool isPressUnderBox(const QObject& button, const QEvent& event, const QWidget& window) {
    return event.type() == QEvent::MouseButtonPress &&
           window.childAt(static_cast<const QMouseEvent&>(event).scenePosition().toPoint()) != &button;
}

}  // namespace

QvMainFrame::QvMainFrame() : QvSkinnedWindow("main_frame.xml", nullptr, Qt::Window) {
    for (QPushButton* button : findChildren<QPushButton*>())
        button->installEventFilter(this);
}

bool QvMainFrame::start() {
    qvMainFramePtr = this;
    centre();
    show();
    if (! qvEnsureWorkingFolders(*this))
        return false;
    qvPostApplicationInitialization();
    return true;
}

void QvMainFrame::bringToFront() {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

// A stray key must not press whichever button was clicked last: that may be the one that starts an upload.
bool QvMainFrame::eventFilter(QObject* watched, QEvent* event) {
    return isSpaceOrEnter(*event) || isPressUnderBox(*watched, *event, *this) ||
           QvSkinnedWindow::eventFilter(watched, event);
}

void QvMainFrame::setWorkStep(QV_WORK_STEP step) {
    const QvPage page = pageOf(step);
    if (page == QvPage::Upload)
        editorPage.clearPaper();
    paperPages.clearTypedCounts();
    editorPage.applyEditingRights();
    selectPage(page);
}

void QvMainFrame::selectPage(QvPage page) {
    // Only the editor has the button that brings the title band back.
    if (page != QvPage::Editor && isFullScreen())
        setFullScreen(false);
    uiStepTabLayout->setCurrentIndex(static_cast<int>(page));
    bars.showPhaseOf(page);
    editorPage.onPageShown(page);
    paperPages.updatePaperSummary();
}

void QvMainFrame::backToExamList() {
    qvSetWorkStep(QV_WORK_STEP_SELECT_EXAM);
    examListPage.queryAfresh();
}

bool QvMainFrame::isFullScreen() const {
    return bind("TitleBar")->isHidden();
}

void QvMainFrame::setFullScreen(bool full) {
    showControls({"TitleBar", "StatusBar", "NetPromptsBar"}, ! full);
    bind<QPushButton>("NetFullScreenButton")->setText(full ? "退出全屏" : "全屏");
    setWindowState(full ? Qt::WindowMaximized : Qt::WindowNoState);
}

void QvMainFrame::showScanCount(unsigned count) {
    scanPage.showScanCount(count);
    uploadPage.workTaskGrid.refresh();
}

void QvMainFrame::showExamInfo() {
    const QvExamInfo exam = qvExamInfo.get();
    examCheckPage.showExamInfo(exam);
    paperPages.showExamInfo(exam);
    finishPages.showExamCode(exam.examCode);
}

void QvMainFrame::showMessageBox(const QvMessageBoxRequest& request) {
    qvShowMessageBox(*this, request);
}

void QvMainFrame::setWaitBoxText(const std::wstring& text) {
    qvSetMessageBoxText(*this, text);
}

void QvMainFrame::closeWaitBox() {
    qvCloseMessageBox(*this);
}
