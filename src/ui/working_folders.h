// Makes sure that the folders for scans and for papers exist.
#pragma once

#include "settings/config.h"

class QWidget;

// False, once the operator has been told, when one of the two cannot be made.
bool qvMakeWorkingFolders(QWidget& parent, const QvConfig& config);

// At start-up. False when one cannot be made and the operator does not choose another. What they choose is saved
// even when it cannot be applied yet.
bool qvEnsureWorkingFolders(QWidget& parent);

// Lets the operator edit the settings, then applies them and, once applied, saves them. False when they cancel.
bool qvEditOptions(QWidget& parent);
