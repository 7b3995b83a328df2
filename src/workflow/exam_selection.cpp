#include "workflow/exam_selection.h"

#include "workflow/application.h"
#include "workflow/exam_lookup.h"
#include "workflow/posts.h"
#include "workflow/shown_paper.h"
#include "workflow/standard_paper.h"

namespace {

std::vector<QvGradeInfo> fetchGrades(QvServer& server) {
    std::vector<QvGradeInfo> grades;
    const QvCallResult result = qvCall(server, whileTransient, &QvServer::getGradeList, grades);
    if (! result.ok())
        qvPostPlainMessageBox(L"获取年级信息失败，" + result.text());
    grades.insert(grades.begin(), {L"所有年级", {}, {}});
    return grades;
}

void updateExamList(const QvGradeInfo& grade, const QvSubjectInfo& subject, const std::wstring& keyword, int pageNo,
                    bool refreshGrades) {
    QvServerLease server = qvServerConnectorPool.acquire();
    qvPostMessageBoxText(L"正在查询年级列表...");
    if (refreshGrades)
        qvPostGradeList(fetchGrades(*server));
    qvPostMessageBoxText(L"正在查询考试列表...");
    int pageTotal = 0;
    std::vector<QvExamInfo> exams;
    const QvCallResult result =
        qvCall(*server, whileTransient, &QvServer::getExamList, pageTotal, exams, grade, subject, keyword, pageNo);
    server.reset();
    qvPostExamList(exams, pageTotal, pageNo);
    qvPostWarningForWaitBox(result.ok() ? L"" : L"获取考试列表失败，" + result.text());
}

void qvUpdateSubjectListThreadFunction(const QvGradeInfo& grade) {
    std::vector<QvSubjectInfo> subjects;
    if (! grade.schoolId.empty())
        qvCall(*qvServerConnectorPool.acquire(), whileTransient, &QvServer::getSubjectList, grade, subjects);
    subjects.insert(subjects.begin(), {L"所有学科", {}, {}});
    qvPostSubjectList(subjects);
}

// Framing that was begun again and then given up leaves a paper that no sheet can be matched against.
bool showsUsablePaper() {
    const QvPaperInfo paper = qvStandardPaper.get();
    const bool lacksFeatures = paper.locateMethod == QV_LOCATE_BY_MATCHING && paper.modelPages.pageGrayImgs.empty();
    return ! qvStandardImage.get().empty() && ! lacksFeatures;
}

// The operator has only corrected the examination, so the work done on the shown sheet is kept.
void keepShownPaper(bool markingModeChanged) {
    if (markingModeChanged) {
        qvStandardPaper.with([](QvPaperInfo& paper) {
            paper.questions.clear();
            paper.commentSymbols.clear();
            paper.errorGrids.clear();
        });
        qvRereadShownPaper();
    }
    qvPresentShownPaper({});
}

void qvSelectExamThreadFunction(const std::wstring& examCode) {
    const bool showsLocalPaper = ! qvStandardFromService && showsUsablePaper();
    const QV_MARKING_MODE previousMode = qvExamInfo.get().markingMode;

    const QvExamLookup lookup = qvFetchExamByExamNumber(*qvServerConnectorPool.acquire(), examCode);
    if (! lookup.result.ok()) {
        qvPostWarningForWaitBox(lookup.result.text());
        return;
    }
    qvSelectExam(lookup);
    qvPostExamInfo();

    if (const std::wstring refusal = qvUploadRefusal(lookup.examInfo, lookup.hasStandard); ! refusal.empty()) {
        qvPostWarningForWaitBox(refusal);
    } else if (showsLocalPaper && ! lookup.hasStandard) {
        keepShownPaper(lookup.examInfo.markingMode != previousMode);
    } else {
        qvStandardPaper.set(lookup.hasStandard ? lookup.standardPaper : QvPaperInfo());
        qvRecogniseFirstPapers();
    }
}

}  // namespace

void qvPostUpdateExamList(const QvGradeInfo& grade, const QvSubjectInfo& subject, const std::wstring& keyword,
                          int pageNo, bool refreshGrades) {
    qvWorkFlowPool.post(lwMakeTask(updateExamList, grade, subject, keyword, pageNo, refreshGrades));
}

void qvPostUpdateSubjectList(const QvGradeInfo& grade) {
    qvWorkFlowPool.post(lwMakeTask(qvUpdateSubjectListThreadFunction, grade));
}

void qvPostSelectExam(const std::wstring& examCode) {
    qvWorkFlowPool.post(lwMakeTask(qvSelectExamThreadFunction, examCode));
}
