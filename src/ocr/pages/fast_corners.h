// The corners of FAST's segment test, with the suppression of all but the strongest of neighbours, as cv::FAST finds
// them with a circle of 16 pixels: the same corners, scores and order.
#pragma once

#include <opencv2/core.hpp>

#include <vector>

// `gray` is at least 38 pixels wide, since its rows are tested up to 32 pixels at a time.
std::vector<cv::KeyPoint> qvFastCorners(const cv::Mat& gray, int threshold);
