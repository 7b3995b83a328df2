// Measures the readers of handwriting through the whole driver: real digits written into a form, scanned, and read
// against its model paper as the sheets of a batch are.
#pragma once

#include "sheets/options.h"

extern const char* const kHandsUsage;

// True when every goal is met.
bool measureHands(sheets::Options options);
