// The separate box that is filled in for an absent student. `result` is untouched when no box is found.
#pragma once

#include <opencv2/core/mat.hpp>

#include "paper/paper_info.h"

// Reads the box close to where the model paper has it.
bool qvAbsentSmearDiscern(QvFillResult& result, const cv::Mat& gray, const QvFillResult& model);

// Reads the box that the operator has framed with `rect`.
bool qvAbsentSmearDiscernInRect(QvFillResult& result, const cv::Mat& gray, const cv::Rect& rect);
