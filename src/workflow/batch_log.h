// Each batch has its own log, which is uploaded with it so that support can see what happened.
#pragma once

#include "settings/config.h"

// Starts a log file in the batch folder, unless the current one lies there and `newLog` is false.
void qvLogToBatchFolder(bool newLog);

// Where the log goes between batches.
void qvLogToTempFolder(const QvConfig& config);

void qvLogBatchHeader(const QvConfig& config);
