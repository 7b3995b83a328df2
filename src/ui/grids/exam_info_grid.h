// One page of the school's examinations, with a tick in the row that the operator has picked.
#pragma once

#include <optional>
#include <vector>

#include "service/exam_info.h"
#include "ui/grids/list_grid.h"

class QvExamInfoGrid : public QvListGrid {
public:
    QvExamInfoGrid();

    // Clears the selection.
    void setExamList(const std::vector<QvExamInfo>& exams);
    std::optional<QvExamInfo> getSelectedExam() const;

    void setSelection(const LwGridSelection& selection) override;

private:
    std::vector<QvExamInfo> exams_;
};
