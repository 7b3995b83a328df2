// How many sheets of each examination, or of each homework form, were uploaded and how many were not.
#pragma once

#include <vector>

#include "ui/grids/list_grid.h"
#include "workflow/work_task.h"

struct QvUploadFinishRow {
    std::wstring key;  // the paper number, which tells the forms of one homework apart
    std::wstring name;
    std::wstring number;
    int okCount = 0;
    int failCount = 0;
};

class QvUploadFinishGrid : public QvListGrid {
public:
    QvUploadFinishGrid();

    // Rows come in the order of their first sheet. Without `paperMode` the sheets are homework forms.
    static std::vector<QvUploadFinishRow> buildRows(const std::vector<QvWorkTaskItem>& items, bool paperMode);
    void refresh(const std::vector<QvWorkTaskItem>& items, bool paperMode);
};
