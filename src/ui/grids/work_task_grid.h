// Every sheet of the batch, with the student read from it and how its recognition and upload went.
#pragma once

#include "ui/grids/list_grid.h"
#include "workflow/work_task.h"

std::wstring qvWorkTaskStateText(QV_TASK_STATE state, int code, const std::wstring& message, bool hideFailures);

class QvWorkTaskGrid : public QvListGrid {
public:
    explicit QvWorkTaskGrid(QvWorkTask& workTask);

    void refresh();
    // An item that has left the batch meanwhile is ignored.
    void updateRow(unsigned index);

private:
    // The caller holds the batch lock. Only the pools' row updates mark an absent pupil; a rebuild shows the
    // identity alone.
    void writeRow(unsigned index, bool hideOcrFailures, bool markAbsent);

    QvWorkTask& workTask_;
};
