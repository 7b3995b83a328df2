#include "ui/pages/paper_pages.h"

#include <algorithm>

#include "foundation/format.h"
#include "ui/dialogs/message_box.h"
#include "workflow/calibration.h"
#include "workflow/editing/upload_checks.h"
#include "workflow/shown_paper.h"
#include "workflow/standard_paper.h"
#include "workflow/upload.h"
#include "workflow/work_step.h"
#include "workflow/work_task.h"

namespace {

constexpr int kZoomStepPercent = 10;

const wchar_t* identityWarning(const QvStudentIdInfo& studentId) {
    if (studentId.type == QV_STUDENT_ID_NONE)
        return L"未能识别到学生身份信息，请注意检查";
    return qvStudentIdIsDoubtful(studentId) ? L"学生身份信息识别有疑问，请注意检查" : L"";
}

}  // namespace

QvPaperPages::QvPaperPages(QvPageHost& pageHost, QvEditorPage& editor) : QvStepPage(pageHost), editor_(editor) {
    editor_.updatePaperSummary = [this] { updatePaperSummary(); };
    wireZoom(*uiNetImageRatioSlider, "NetImageRatioSubButton", "NetImageRatioAddButton");
    wireZoom(*uiTradImageRatioSlider, "TradImageRatioSubButton", "TradImageRatioAddButton");
    wireCommands();
    showControls({"NetUploadOneButton"}, false);
    updatePaperSummary();
}

void QvPaperPages::wireZoom(QSlider& slider, const char* reduceButton, const char* enlargeButton) {
    connect(&slider, &QSlider::valueChanged, this, &QvPaperPages::setImageZoom);
    onClick(reduceButton, [this, &slider] { setImageZoom(slider.value() - kZoomStepPercent); });
    onClick(enlargeButton, [this, &slider] { setImageZoom(slider.value() + kZoomStepPercent); });
}

void QvPaperPages::wireCommands() {
    onClick({"TradChangeExamIdButton", "TradBackButton", "NetChangeExamIdButton", "NetBackButton"},
            [this] { backToExamList(); });
    onClick({"TradChangePaperButton1", "TradChangePaperButton2", "TradChangePaperButton3", "NetChangePaperButton"},
            [this] {
                showWaitBox();
                qvPostRecognisePaper(qvWorkTask.currentIndex + 1);
            });
    onClick("TradLookWholeButton", [this] { host.selectPage(QvPage::Editor); });
    onClick("NetFullScreenButton", [this] { host.setFullScreen(! host.isFullScreen()); });
    onClick("NetChangePageImageButton", [this] { frameAgain(); });
    onClick("TradStartUploadButton", [this] { checkAndStartUpload(true, false); });
    onClick("NetStartUploadButton", [this] { checkAndStartUpload(false, false); });
    onClick("NetUploadOneButton", [this] { checkAndStartUpload(false, true); });
}

void QvPaperPages::showExamInfo(const QvExamInfo& exam) {
    setLabel("NetExamIdLabel", L"考试编号：" + exam.examCode);
    setLabel("NetExamNameLabel", exam.examName);
    setLabel("NetGradeLabel", L"年级：" + exam.gradeName);
    setLabel("NetSubjectLabel", L"学科：" + exam.subjectName);
    setLabel("TradExamIdLabel", exam.examCode);
    setLabel("TradExamNameLabel", exam.examName);
    setLabel("TradGradeLabel", exam.gradeName);
    setLabel("TradSubjectLabel", exam.subjectName);
}

void QvPaperPages::updatePaperSummary() {
    showTotals();
    showStudent();
    typedCounts_.update();
}

void QvPaperPages::showTotals() {
    const QvQuestionTotals totals(editor_.paperInfo);
    const QV_MARKING_MODE mode = qvExamInfo.get().markingMode;
    // Marked papers bring their scores with them, so no full score is set for them.
    const bool hasPoints = mode != QV_MARKING_MODE_TRACED;

    setLabel("NetChoiceQuestionLabel", qvFormatWstring(L"客观题数：%d", totals.objective));
    setLabel("NetSubjectiveQuestionLabel",
             (mode == QV_MARKING_MODE_TRACELESS ? L"主观题数：" : L"评分框数：") + std::to_wstring(totals.other));
    setLabel("NetQuestionTotalCountLabel",
             qvFormatWstring(L"总计：%d题%s", totals.objective + totals.other, hasPoints ? L"；总分：" : L"  "));
    setLabel("NetQuestionTotalPointsLabel", qvFormatWstring(L"%g分", totals.fullScore));
    showControls({"NetQuestionTotalPointsLabel"}, hasPoints);
}

void QvPaperPages::showStudent() {
    const QvStudentIdInfo& studentId = editor_.paperInfo.studentId;
    setLabel("NetStudentInfoLabel", L"学生信息：" + qvStudentIdText(studentId));
    setLabel("TradStudentIdLabel", qvStudentIdText(studentId));
    setLabel("TradStudentIdWarningLabel", identityWarning(studentId));
}

void QvPaperPages::setImageZoom(int percent) {
    percent = std::clamp(percent, uiNetImageRatioSlider->minimum(), uiNetImageRatioSlider->maximum());
    for (QSlider* slider : {uiNetImageRatioSlider, uiTradImageRatioSlider}) {
        const QSignalBlocker quiet(slider);
        slider->setValue(percent);
    }
    for (const char* label : {"NetImageRatioLabel", "TradImageRatioLabel"})
        setLabel(label, qvFormatWstring(L"%d%%", percent));
    editor_.questionImageBox.setZoom(percent / 100.0);
}

void QvPaperPages::backToExamList() {
    qvStandardPaper.set(editor_.paperInfo);
    host.backToExamList();
}

void QvPaperPages::frameAgain() {
    showWaitBox();
    qvSetWorkStep(QV_WORK_STEP_CALIBRATE_PAGES);
    qvPostShowNextPaper({}, 0);
}

void QvPaperPages::checkAndStartUpload(bool checkCounts, bool single) {
    if (const std::wstring fault = firstFault(checkCounts); ! fault.empty()) {
        showWarning(fault);
        return;
    }
    QvPaperInfo& paper = editor_.paperInfo;
    const QvUploadCheck check = qvStandardFromService ? qvCheckAgainstServicePaper(paper, qvServerStandardPaper.get())
                                                      : qvCheckOwnPaper(paper, qvExamInfo.get().markingMode);
    // The standard becomes the paper even when the operator then declines, but not one that was never compared.
    if (check.looked) {
        editor_.rebuildGrids();
        qvStandardPaper.set(paper);
    }

    if (check.verdict == QvUploadVerdict::Refuse)
        showWarning(check.message);
    else if (check.verdict == QvUploadVerdict::Confirm)
        qvShowConfirmation(host.frame(), check.message, [this, single] { startUpload(single); });
    else
        startUpload(single);
}

std::wstring QvPaperPages::firstFault(bool checkCounts) {
    if (qvStandardImage.get().empty())
        return L"试卷识别失败，图像为空！";
    if (editor_.paperInfo.questions.empty())
        return L"题目为空，请先划题！";
    if (! checkCounts)
        return {};
    updatePaperSummary();
    return typedCounts_.firstFault();
}

void QvPaperPages::startUpload(bool single) {
    showWaitBox();
    if (single)
        qvPostUploadSinglePaper(qvExamInfo.get());
    else
        qvPostStartUpload(false);
}
