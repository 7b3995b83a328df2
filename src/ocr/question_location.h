// Builds a sheet's list of questions, or of error strips, from the printed boxes of its pages, and reads it.
#pragma once

#include <opencv2/core/mat.hpp>

#include "ocr/page_boxes.h"
#include "paper/discern_params.h"
#include "paper/marking_mode.h"
#include "paper/paper_info.h"
#include "paper/task_state.h"

// With a model paper the list becomes the model's, at the positions found on this sheet.
QV_TASK_STATE qvLocateQuestions(QvPaperInfo& paper, const cv::Mat& gray, const QvDiscernParams& params,
                                const QvPageBoxes& boxes, QV_MARKING_MODE mode, const QvPaperInfo* model);

// Without a model paper the sheet is taken for the teacher's key, whose answers tell each question's kind and worth.
void qvDiscernQuestions(QvPaperInfo& paper, const cv::Mat& gray, const cv::Mat& img, const QvDiscernParams& params,
                        const QvPaperInfo* model);
