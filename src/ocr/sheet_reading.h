// Reads a joined page image in the fixed order: paper number, student, absent mark, questions, corrections.
#pragma once

#include <opencv2/core/mat.hpp>

#include "paper/discern_params.h"
#include "paper/marking_mode.h"
#include "paper/paper_info.h"
#include "paper/task_state.h"

// The first step that fails ends the reading. Exceptions of the image library pass.
QV_TASK_STATE qvReadJoinedPages(QvPaperInfo& paper, const cv::Mat& joined, const QvDiscernParams& params,
                                QV_MARKING_MODE mode, const QvPaperInfo* model);

// The same for a caller that holds the page in grey already: `gray` is `joined` in grey, and is only read.
QV_TASK_STATE qvReadJoinedPages(QvPaperInfo& paper, const cv::Mat& joined, const cv::Mat& gray,
                                const QvDiscernParams& params, QV_MARKING_MODE mode, const QvPaperInfo* model);
