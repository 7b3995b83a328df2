// Runs of the whole program, each in a process and a home folder of its own, with its window drawn off screen.
// A run that fails throws std::runtime_error.
#pragma once

#include "bench/batches.h"
#include "bench/upload_figures.h"

// With the default settings, so two recognition workers. The service and the bucket stand in this process.
UploadFigures measureUpload(const Batch& batch, const std::wstring& examCode, size_t sheetCount);

struct StartFigures {
    double seconds = 0;    // from starting the process until sheets can be added
    double idleShare = 0;  // of one core, afterwards
};

// Of karvo itself, offline.
StartFigures measureStart();
