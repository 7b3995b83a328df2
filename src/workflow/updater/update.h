// Offers a newer version to the operator, downloads its installer and starts it. See docs/updates.md.
#pragma once

#include "service/version_info.h"

// Holds the start-up. It goes on, through qvPostStartupFinish, only when an optional update is declined or cannot
// be downloaded; in every other case the main window closes.
void qvShowUpdatePrompt(const QvVersionInfo& offer);

// True, once, after a verified installer was left in the temporary folder. It has to outlive the program, which
// therefore leaves that folder for its next run to remove.
bool qvTakePendingInstaller();
