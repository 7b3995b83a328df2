// Reads right/wrong boxes: a red mark in the left half says "T", one in the right half "F".
#pragma once

#include <opencv2/core/mat.hpp>

#include <vector>

#include "paper/discern_params.h"
#include "paper/paper_info.h"

// Reads every right/wrong box among `questions` from the colour page.
bool qvRightAndWrongMarksDiscern(std::vector<QvQuestionInfo>& questions, const cv::Mat& img);

// An unmarked box counts as right. False when the box is too small or leaves the page.
bool qvRightAndWrongMarkDiscern(QvQuestionInfo& inOutInfo, const cv::Mat& img);

// Appends a question for the box in a rectangle that the operator drew; `read` reads it from `img` too.
bool qvRightAndWrongMarkDiscernInRect(std::vector<QvQuestionInfo>& inOutPos, const cv::Mat& gray, const cv::Rect& rect,
                                      bool read, const cv::Mat& img, const QvDiscernParams& params);
