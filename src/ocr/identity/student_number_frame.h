// Finds the printed frame of a student-number grid and fits the digit cells into it.
#pragma once

#include <opencv2/core/mat.hpp>

#include <vector>

#include "paper/paper_info.h"

// Frames that differ by no more than this are the same one.
inline const cv::Rect kQvSameFrame(4, 4, 4, 4);

// Replaces `rects` by the closed frames of such a width that have the two inner lines of the grid's header.
void qvFindStudentNumberGrid(int minWidth, int maxWidth, const cv::Mat& gray, std::vector<cv::Rect>& rects);

// Fits `count` columns of ten cells into the image of one frame and reads them with the texts that `work` holds.
// Scores from 0, for a frame without such cells, to 1.
double qvStudentNumberFitCandidate(QvStudentNumberInfo& work, const cv::Mat& image, int count);
