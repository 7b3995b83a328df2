#include "workflow/shown_paper.h"

#include <algorithm>

#include "foundation/format.h"
#include "ocr/test_paper_discern.h"
#include "settings/config.h"
#include "workflow/application.h"
#include "workflow/calibration.h"
#include "workflow/posts.h"
#include "workflow/standard_paper.h"
#include "workflow/work_task.h"

namespace {

// The paper shown before goes on locating pages. The operator may draw questions on the failed sheet and upload it,
// so nothing of the other pupil may stay, and it needs pages.
QvPaperInfo paperForFailedSheet(const QvPaperInfo& failed) {
    QvPaperInfo paper = qvStandardPaper.get();
    if (paper.pagePos.empty() && ! failed.pagePos.empty())
        paper = failed;
    paper.studentId = failed.studentId;
    paper.absent = failed.absent;
    paper.questions.clear();
    paper.commentSymbols.clear();
    paper.errorGrids.clear();
    return paper;
}

// A sheet that fails is shown only when the operator asked for it or nothing better has been found.
QV_TASK_STATE recogniseAndShow(unsigned index, bool showFailure) {
    const QvExamInfo exam = qvExamInfo.get();
    // A model made here only locates the pages; the questions are found afresh.
    const bool fromService = qvStandardFromService;
    LwGuarded<QvPaperInfo>& modelSource = fromService ? qvServerStandardPaper : qvStandardPaper;
    QvPaperInfo model = modelSource.get();
    QvPaperInfo paper;
    cv::Mat joined;
    const QV_TASK_STATE state = qvDiscernPaperFile(qvWorkTask.item(index).imagePath, joined, paper,
                                                   qvConfig.get().discern, exam.markingMode, &model, fromService);
    // Matching has learnt where the pages lie, which speeds up the next sheet.
    modelSource.set(model);

    const bool recognised = state == QV_TASK_STATE_SUCCESS;
    if (recognised)
        paper.modelPages = std::move(model.modelPages);
    else
        paper = showFailure ? paperForFailedSheet(paper) : qvStandardPaper.get();
    paper.examName = exam.examName;
    paper.paperCode = exam.examCode;
    qvStandardPaper.set(std::move(paper));
    if (recognised || showFailure)
        qvSetShownSheet(index, joined);
    return state;
}

bool qvRecognisePaperAt(std::wstring& message, unsigned start, bool repeat) {
    message.clear();
    const std::optional<unsigned> ahead = qvWorkTask.firstNotDone(start);
    const std::optional<unsigned> index = ahead ? ahead : qvWorkTask.firstNotDone(0);
    if (! index) {
        qvSetWorkStep(QV_WORK_STEP_UPLOAD_FINISHED);
        return true;
    }
    qvPostRecognisingText(*index);
    qvWorkTask.currentIndex = static_cast<int>(*index);
    const QV_TASK_STATE state = recogniseAndShow(*index, repeat || qvStandardImage.get().empty());
    if (state != QV_TASK_STATE_SUCCESS)
        message = qvTaskStateText(state) + L"，请注意检查！";
    else if (! ahead)
        message = kBackAtFirstSheet;
    return state == QV_TASK_STATE_SUCCESS;
}

// The teacher's own answer sheet, numbered with nines, is always the one to show.
bool isWorthShowing(const QvPaperInfo& paper) {
    return qvStudentIdIsAllNines(paper.studentId) || ! paper.questionsDiffer ||
           paper.locateMethod == QV_LOCATE_BY_MATCHING;
}

}  // namespace

void qvPostRecognisePaper(unsigned index) {
    qvWorkFlowPool.post(lwMakeTask(qvRecognisePaperThreadFunction, index));
}

bool qvRecognisePaperThreadFunction(unsigned index) {
    std::wstring message;
    const bool recognised = qvRecognisePaperAt(message, index, true);
    qvPostPaperCheck();
    qvPostWarningForWaitBox(message);
    return recognised;
}

void qvRecogniseFirstPapers() {
    qvWorkTask.currentIndex = 0;
    qvStandardImage.set({});
    std::wstring kept;
    const unsigned count = std::min(kSheetsTried, qvWorkTask.itemCount());
    for (unsigned index = 0; index < count; ++index) {
        std::wstring message;
        const bool recognised = qvRecognisePaperAt(message, index, false);
        if (recognised || index == 0)
            kept = message;
        if (recognised && isWorthShowing(qvStandardPaper.get()))
            break;
    }
    if (qvStandardFromService || ! qvStandardImage.get().empty())
        qvPresentShownPaper(kept);
    else
        qvStartCalibration();
}

void qvSetShownSheet(unsigned index, const cv::Mat& joined) {
    qvStandardImage.set(joined);
    qvWorkTask.shownIndex = index;
    qvWorkTask.currentIndex = static_cast<int>(index);
}

void qvRereadShownPaper() {
    QvPaperInfo paper = qvStandardPaper.get();
    qvDiscernPaperInfo(paper, qvStandardImage.get(), qvConfig.get().discern, qvExamInfo.get().markingMode, nullptr);
    qvStandardPaper.set(std::move(paper));
}

void qvPostRecognisingText(unsigned index) {
    qvPostMessageBoxText(qvFormatWstring(L"正在识别第%d个...", index + 1));
}

void qvPresentShownPaper(const std::wstring& warning) {
    qvSetWorkStep(QV_WORK_STEP_EDIT_QUESTIONS);
    qvPostPaperCheck();
    qvPostWarningForWaitBox(warning);
}
