#include "workflow/work_step.h"

#include "workflow/posts.h"
#include "workflow/standard_paper.h"

std::atomic<QV_WORK_STEP> qvWorkStep = QV_WORK_STEP_LOADING;
std::atomic<QV_EXAM_MATCH_MODE> qvExamMatchMode = QV_EXAM_MATCH_SELECTED;

void qvSetWorkStep(QV_WORK_STEP step) {
    qvWorkStep = step;
    qvClearFramedPages();
    if (step == QV_WORK_STEP_CALIBRATE_PAGES)
        qvStandardPaper.with([](QvPaperInfo& paper) { paper.modelPages = {}; });
    qvPostWorkStep(step);
}

bool qvIsUploading() {
    const QV_WORK_STEP step = qvWorkStep;
    return step == QV_WORK_STEP_5_READY_UPLOAD || step == QV_WORK_STEP_UPLOADING;
}
