// The report of a crash: a fatal signal or an exception that nobody caught.
#pragma once

#include "platform/faults.h"

void qvUnhandledExceptionFilter(const LwFault& fault);

// Each entry function makes one before anything else. The filter stays until the process ends.
class QvUnhandledExceptionFilterInit {
public:
    QvUnhandledExceptionFilterInit();

private:
    LwSignalStack signalStack_;
};
