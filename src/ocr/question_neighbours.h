// Rows and options of choice questions repeat, so a question found too far from where the model puts it may
// stand on its neighbour's row or have its options one place along.
#pragma once

#include <vector>

#include "paper/paper_info.h"

// How far a question may move from the model's place along each axis, in pixels, and still be its own.
struct QvShiftLimit {
    int across;
    int down;
};

// One for each question, from the pitch of its options and of the questions beside, above and below it.
std::vector<QvShiftLimit> qvShiftLimits(const std::vector<QvQuestionInfo>& modelQuestions);

// Whether the first option of `placed` lies within the limit of where it is on `model`.
bool qvStaysWithin(const QvQuestionInfo& placed, const QvQuestionInfo& model, const QvShiftLimit& limit);
