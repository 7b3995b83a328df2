// Starting and stopping an upload. The posted requests run on the work-flow thread and close the wait box.
#pragma once

#include "service/exam_info.h"

// Uploads every sheet that is not done yet. A retry passes `newLog`.
void qvPostStartUpload(bool newLog);
void qvStartUploadThreadFunction(bool newLog);

// Uploads the shown sheet, as qvStandardPaper and qvStandardImage hold it now, and shows the next.
void qvPostUploadSinglePaper(const QvExamInfo& exam);

// Cancels the sheets that no worker has begun. The run still ends with its notices.
void qvStopUpload();

// For the scanner, when its feeder is empty. Does nothing outside an upload.
void qvAskContinueScan();
