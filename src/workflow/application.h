// How the work flow comes up and goes down. The user-interface thread calls, in this order and as often as it likes:
//     qvStartUp(config);  qvMainFramePtr = &window;  qvPostApplicationInitialization();  ...  qvShutDown();
#pragma once

#include "foundation/thread_pool.h"
#include "settings/config.h"

// One worker, so the operator's longer requests never overlap.
extern LwThreadPool qvWorkFlowPool;

// Applies the loaded settings and starts the workers.
void qvStartUp(const QvConfig& config);

// Loads the trained models, checks the clock, asks for an update and goes on to qvPostStartupFinish.
void qvPostApplicationInitialization();

// Fetches the school of this device, saves the settings and lets the operator begin.
void qvPostStartupFinish();

// Stops every worker, closes the batch, clears qvMainFramePtr and removes the working folders.
// The window must outlive this call.
void qvShutDown();
