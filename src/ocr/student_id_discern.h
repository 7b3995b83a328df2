// Tries the kinds of student identity that a sheet may carry, and settles on one.
#pragma once

#include <opencv2/core/mat.hpp>

#include <vector>

#include "paper/discern_params.h"
#include "paper/marking_mode.h"
#include "paper/paper_info.h"
#include "paper/task_state.h"

// When no kind is found, the identity takes the model's kind and positions, unread.
QV_TASK_STATE qvDiscernStudentId(QvStudentIdInfo& id, const cv::Mat& gray, const QvDiscernParams& params,
                                 const std::vector<cv::Rect>& roomSeatHBoxes,
                                 const std::vector<cv::Rect>& roomSeatVBoxes, QV_MARKING_MODE mode,
                                 const QvPaperInfo* model);
