// The two last pages: the counts of one examination, and the summary of a batch that mixed several.
#pragma once

#include "ui/grids/upload_finish_grid.h"
#include "ui/step_page.h"

class QvFinishPages : public QvStepPage {
public:
    explicit QvFinishPages(QvPageHost& pageHost);

    // A sheet that was not recognised is among the failed uploads too, unless it was uploaded as it is.
    void showFinishCounts(int uploadOk, int uploadFailed, int ocrFailed);
    void showExamCode(const std::wstring& examCode) { setLabel("FinishExamInfoLabel", examCode); }

private:
    void showCounts(int uploadOk, int uploadFailed, int ocrFailed);
    void showRetry(int uploadFailed);
    void openPendingFolder();

    QvUploadFinishGrid uploadFinishGrid_;
};
