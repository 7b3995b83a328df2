// The second half of a sheet's way through an upload run: its image goes to the bucket, its data to the service,
// and its file to the folder that says so.
#pragma once

#include "foundation/thread_pool.h"

extern LwThreadPool qvUploadPool;

void qvPostUploadTask(unsigned index);
