#include "ui/pages/exam_check_page.h"

#include "foundation/format.h"
#include "workflow/upload.h"

QvExamCheckPage::QvExamCheckPage(QvPageHost& pageHost) : QvStepPage(pageHost) {
    onClick("ExamCheckOtherButton", [this] { host.backToExamList(); });
    onClick("ExamCheckAffirmButton", [this] {
        showWaitBox();
        qvPostStartUpload(false);
    });
}

void QvExamCheckPage::showExamInfo(const QvExamInfo& exam) {
    setLabel("ExamCheckNameLabel", L"考试名称：" + exam.examName);
    setLabel("ExamCheckGradeLabel", L"年级：" + exam.gradeName);
    setLabel("ExamCheckSubjectLabel", L"学科：" + exam.subjectName);
    setLabel("ExamCheckIdLabel", L"考试编号：" + exam.examCode);
    setLabel("ExamCheckFounderLabel", L"创建人：" + exam.userName);
    setLabel("ExamCheckTimeLabel", L"创建时间：" + exam.createTime);
    setLabel("ExamCheckUploadNumLabel", qvFormatWstring(L"已上传：%d份", exam.uploadNum));
}
