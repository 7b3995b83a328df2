// How long recognition takes by itself, from opening a file to having encoded its result picture.
// A sheet that is not recognised throws std::runtime_error, since giving up is no way to be fast.
#pragma once

#include "bench/batches.h"

// Means for a sheet, in processor time.
struct SheetCost {
    double readingMs = 0;
    double floorMs = 0;  // of what no reader can avoid: decoding the file, scaling it to 100 dpi, encoding the result
};

// On one core, in a running batch.
SheetCost measureSheetCost(const Batch& batch);

// By the wall clock.
double secondsToRead(const Batch& batch, size_t sheetCount, int workers);
