// Chooses, among candidate pages that overlap and share marks, those that are really there.
#pragma once

#include <vector>

#include "paper/paper_info.h"

// The row of pages with the highest total score, in reading order; empty when none scores above 0.
std::vector<QvPageLocation> qvPairMarks(const std::vector<QvPageLocation>& candidates);
