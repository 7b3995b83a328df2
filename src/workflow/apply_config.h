// Pushes settings into the running program.
#pragma once

#include "settings/config.h"

// Corrects unusable values and makes the record the current qvConfig. While an upload or a service call is
// under way it changes nothing, tells the operator so and returns false.
bool qvApplyConfig(QvConfig config);
