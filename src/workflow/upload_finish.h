// The end of an upload run: the closing notices, the batch folder's final name and the upload of its log.
#pragma once

#include "foundation/thread_pool.h"

// One worker. The operator does not wait for a log; shut-down does.
extern LwThreadPool qvLogUploadPool;

void qvPostUploadFinishTask();

// Enters step 8 with the batch's counts.
void qvShowUploadFinished();
