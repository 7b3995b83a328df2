// The options dialog.
#pragma once

#include "settings/config.h"

class QWidget;

// Modal. The record changes only when the operator confirms and both its folders exist or can be made. Applying and
// saving it are left to the caller.
bool qvShowConfigDialog(QWidget& parent, QvConfig& config);
