// Measures what the score reader makes of boxes that hold no score: nothing written in them, inked over, scribbled
// over or holding a digit that the box's edge cuts in half. Each should come out unread or unsure.
#pragma once

#include "sheets/options.h"

extern const char* const kBadBoxesUsage;

// True when no box is read without a doubt.
bool measureBadBoxes(sheets::Options options);
