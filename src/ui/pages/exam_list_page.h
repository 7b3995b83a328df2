// The page on which the operator picks the examination from the school's list, with filters and paging.
#pragma once

#include <QComboBox>
#include <QPushButton>
#include <array>
#include <vector>

#include "ui/grids/exam_info_grid.h"
#include "ui/step_page.h"

class QvExamListPage : public QvStepPage {
public:
    explicit QvExamListPage(QvPageHost& pageHost);

    void showExamList(const std::vector<QvExamInfo>& exams) { examGrid_.setExamList(exams); }
    void showExamListPage(int pageCount, int page);
    void showGradeList(const std::vector<QvGradeInfo>& grades);
    void showSubjectList(const std::vector<QvSubjectInfo>& subjects);

    // The first page of all examinations, with the grades asked for again.
    void queryAfresh();

private:
    static constexpr int kPageOptionCount = 5;

    void wirePaging();
    void goToPage(int page);
    void queryExamList(bool refreshGrades);
    void selectExam();

    QComboBox* const uiExamListGradeCombo = bind<QComboBox>("ExamListGradeCombo");
    QComboBox* const uiExamListSubjectCombo = bind<QComboBox>("ExamListSubjectCombo");
    std::array<QPushButton*, kPageOptionCount> examPageOptions_{};
    QvExamInfoGrid examGrid_;

    // The entries of the two combo boxes.
    std::vector<QvGradeInfo> gradeList_;
    std::vector<QvSubjectInfo> subjectList_;
    int examPageCount_ = 1;
    int examPage_ = 1;  // counted from 1
};
