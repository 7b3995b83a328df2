// The first half of a sheet's way through an upload run: recognition, which hands on to the upload pool.
#pragma once

#include "foundation/thread_pool.h"

extern LwThreadPool qvOcrPool;

void qvPostOcrTask(unsigned index);
