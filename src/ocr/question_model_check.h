// Brings the questions found on a sheet into line with those of the model paper.
#pragma once

#include <opencv2/core/mat.hpp>

#include "paper/discern_params.h"
#include "paper/marking_mode.h"
#include "paper/paper_info.h"
#include "paper/task_state.h"

// The sheet's questions become the model's, choices first, unread and at this sheet's positions.
// When one of them is nowhere to be found, the sheet keeps the questions it had.
QV_TASK_STATE qvCheckQuestionsWithModel(QvPaperInfo& paper, const cv::Mat& gray, const QvDiscernParams& params,
                                        QV_MARKING_MODE mode, const QvPaperInfo& model);
