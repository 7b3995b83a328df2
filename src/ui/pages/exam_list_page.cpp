#include "ui/pages/exam_list_page.h"

#include <QLineEdit>
#include <algorithm>

#include "foundation/format.h"
#include "foundation/log.h"
#include "workflow/exam_selection.h"
#include "workflow/work_step.h"

namespace {

// An empty record stands for "all".
template <class Entry>
Entry selectedEntry(const QComboBox& combo, const std::vector<Entry>& entries) {
    const int index = combo.currentIndex();
    return index >= 0 && index < std::ssize(entries) ? entries[index] : Entry{};
}

// Selects the first entry.
template <class Entry>
void fillCombo(QComboBox& combo, const std::vector<Entry>& entries, std::wstring Entry::*name) {
    combo.clear();
    for (const Entry& entry : entries)
        combo.addItem(qvToQt(entry.*name));
}

}  // namespace

QvExamListPage::QvExamListPage(QvPageHost& pageHost) : QvStepPage(pageHost) {
    place("ExamList", examGrid_);
    wirePaging();
    onClick("ExamListQueryButton", [this] {
        examPage_ = 1;
        queryExamList(false);
    });
    onClick("ExamListAffirmButton", [this] { selectExam(); });
    onClick("ExamListBackButton", [] { qvSetWorkStep(QV_WORK_STEP_ADD_PAPERS); });
    connect(uiExamListGradeCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            qvPostUpdateSubjectList(selectedEntry(*uiExamListGradeCombo, gradeList_));
    });
    showExamListPage(1, 1);
}

void QvExamListPage::wirePaging() {
    onClick("ExamPageBegButton", [this] { goToPage(1); });
    onClick("ExamPageLastButton", [this] { goToPage(examPage_ - 1); });
    onClick("ExamPageNextButton", [this] { goToPage(examPage_ + 1); });
    onClick("ExamPageBackButton", [this] { goToPage(examPageCount_); });
    int number = 1;
    for (QPushButton*& option : examPageOptions_) {
        option = bind<QPushButton>(qvFormatString("ExamPageOption%d", number++).c_str());
        option->setAutoExclusive(true);
        connect(option, &QPushButton::clicked, this, [this, option] { goToPage(option->text().toInt()); });
    }
}

void QvExamListPage::showExamListPage(int pageCount, int page) {
    examPageCount_ = std::max(1, pageCount);
    examPage_ = std::clamp(page, 1, examPageCount_);

    // The current page is in the middle where that is possible.
    int number = std::max(1, std::min(examPage_ - kPageOptionCount / 2, examPageCount_ - kPageOptionCount + 1));
    for (QPushButton* option : examPageOptions_) {
        option->setText(QString::number(number));
        option->setVisible(number <= examPageCount_);
        option->setChecked(number == examPage_);
        ++number;
    }
    enableControls({"ExamPageBegButton", "ExamPageLastButton"}, examPage_ > 1);
    enableControls({"ExamPageNextButton", "ExamPageBackButton"}, examPage_ < examPageCount_);
    qvLogf(L"显示第%d页，共%d页", examPage_, examPageCount_);
}

void QvExamListPage::showGradeList(const std::vector<QvGradeInfo>& grades) {
    gradeList_ = grades;
    fillCombo(*uiExamListGradeCombo, gradeList_, &QvGradeInfo::gradeName);
}

void QvExamListPage::showSubjectList(const std::vector<QvSubjectInfo>& subjects) {
    subjectList_ = subjects;
    fillCombo(*uiExamListSubjectCombo, subjectList_, &QvSubjectInfo::dicName);
}

// The new grade list will show "all", so the list under it must not be narrowed by the old choice.
void QvExamListPage::queryAfresh() {
    showGradeList({});
    showSubjectList({});
    examPage_ = 1;
    queryExamList(true);
}

void QvExamListPage::goToPage(int page) {
    if (page == examPage_)
        return;
    showExamListPage(examPageCount_, page);
    queryExamList(false);
}

void QvExamListPage::queryExamList(bool refreshGrades) {
    showWaitBox();
    qvPostUpdateExamList(selectedEntry(*uiExamListGradeCombo, gradeList_),
                         selectedEntry(*uiExamListSubjectCombo, subjectList_),
                         bind<QLineEdit>("ExamListIdEdit")->text().toStdWString(), examPage_, refreshGrades);
}

void QvExamListPage::selectExam() {
    const std::optional<QvExamInfo> exam = examGrid_.getSelectedExam();
    if (! exam) {
        showWarning(L"请先选择一个考试");
        return;
    }
    showWaitBox();
    qvPostSelectExam(exam->examCode);
}
