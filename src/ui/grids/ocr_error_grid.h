// The list of other stations' unrecognised sheets. A click in a row's last cell downloads its set; the next takes
// the set over as a batch.
#pragma once

#include <vector>

#include "ui/grids/list_grid.h"
#include "workflow/ocr_error_sets.h"

// It must outlive the work-flow pool's tasks.
class QvOcrErrorGrid : public QvListGrid {
public:
    QvOcrErrorGrid();

    // A download that is still running for the old records no longer shows.
    void setRecords(std::vector<QvOcrErrorRecord> records);

private:
    void onLButtonUp(QPoint point) override;
    void updateRow(int index);
    void download(int index);
    void takeOver(int index);

    std::vector<QvOcrErrorRecord> records_;
    unsigned generation_ = 0;
};
