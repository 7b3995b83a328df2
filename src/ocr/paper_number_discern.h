// Reads the paper number from its QR code or its printed box, and checks it against the model paper's.
#pragma once

#include <opencv2/core/mat.hpp>

#include <vector>

#include "paper/discern_params.h"
#include "paper/marking_mode.h"
#include "paper/paper_info.h"
#include "paper/task_state.h"

// `absent` is the mark inside the printed box, if that was read.
QV_TASK_STATE qvDiscernPaperNumber(QvPaperNumberInfo& number, QvFillResult& absent, const cv::Mat& gray,
                                   const QvDiscernParams& params, const std::vector<cv::Rect>& boxes,
                                   QV_MARKING_MODE mode, const QvPaperInfo* model);
