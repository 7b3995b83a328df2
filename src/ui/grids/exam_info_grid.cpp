#include "ui/grids/exam_info_grid.h"

#include "foundation/format.h"

namespace {

constexpr QvListColumn kColumns[] = {{L"", 20},     {L"考试编号", 80}, {L"考试名称", 360}, {L"年级", 80},
                                     {L"学科", 80}, {L"创建人", 110},  {L"创建时间", 145}, {L"已上传", 80}};
constexpr int kTickColumn = 0;
constexpr int kNameColumn = 2;
constexpr int kRowHeight = 26;
constexpr int kFontPixels = 14;

}  // namespace

QvExamInfoGrid::QvExamInfoGrid() : QvListGrid(kColumns, kNameColumn) {
    setDefaultFont("宋体", kFontPixels);
    setExamList({});
}

void QvExamInfoGrid::setExamList(const std::vector<QvExamInfo>& exams) {
    exams_ = exams;
    setRowCount(static_cast<int>(exams.size()) + 1);
    int examRow = 1;
    for (const QvExamInfo& exam : exams) {
        setRowTexts(examRow++, {L"", exam.examCode, exam.examName, exam.gradeName, exam.subjectName, exam.userName,
                                exam.createTime, qvFormatWstring(L"%d份", exam.uploadNum)});
    }
    for (int row = 0; row < rowCount(); ++row) {
        setRowHeight(row, kRowHeight);
        centreRow(row);
        stripeRow(row);
    }
    setFocusCell(-1, -1);
    QvExamInfoGrid::setSelection({});
}

std::optional<QvExamInfo> QvExamInfoGrid::getSelectedExam() const {
    const int row = getSelection().rowBegin;
    if (row < 1 || row >= rowCount())
        return std::nullopt;
    return exams_[row - 1];
}

void QvExamInfoGrid::setSelection(const LwGridSelection& selection) {
    const bool picked = selection.rowBegin > 0 && selection.rowBegin < selection.rowEnd;
    for (int row = 0; row < rowCount(); ++row)
        setCellText(row, kTickColumn, picked && row == selection.rowBegin ? L"√" : L"");
    LwGridCtl::setSelection(picked ? wholeRow(selection.rowBegin) : LwGridSelection{});
}
