// Where the operator is in a batch, and how its sheets are tied to examinations. Any thread may read both.
#pragma once

#include <atomic>

enum QV_WORK_STEP : int {
    QV_WORK_STEP_LOADING = 0,
    QV_WORK_STEP_ADD_PAPERS = 1,
    QV_WORK_STEP_CONFIRM_EXAM = 2,  // has a page, but nothing leads to it
    QV_WORK_STEP_SELECT_EXAM = 3,
    QV_WORK_STEP_CALIBRATE_PAGES = 4,
    QV_WORK_STEP_EDIT_QUESTIONS = 5,
    QV_WORK_STEP_5_READY_UPLOAD = 6,  // the sheets of a run are being queued
    QV_WORK_STEP_UPLOADING = 7,
    QV_WORK_STEP_UPLOAD_FINISHED = 8,
};

enum QV_EXAM_MATCH_MODE : int {
    QV_EXAM_MATCH_SELECTED = 0,        // every sheet belongs to the selected examination
    QV_EXAM_MATCH_ERROR_REGISTRY = 1,  // every sheet is a homework form, read without a model paper
    QV_EXAM_MATCH_PER_PAPER = 2,       // each sheet names its examination in a QR code
};

extern std::atomic<QV_WORK_STEP> qvWorkStep;
extern std::atomic<QV_EXAM_MATCH_MODE> qvExamMatchMode;

// Also drops the pages framed so far, and posts the step to the window.
void qvSetWorkStep(QV_WORK_STEP step);

// From the moment a run's first sheet is queued until the run has finished.
bool qvIsUploading();
