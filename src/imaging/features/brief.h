// BRIEF (Calonder, Lepetit, Strecha and Fua, 2010): a point's surroundings as 256 brightness
// comparisons. Very cheap, but good only between images of the same scale and direction.
#pragma once

#include <opencv2/core.hpp>

#include <vector>

constexpr int kBriefBytes = 32;

// One row of bytes per keypoint. Keypoints whose patch does not fit the image are dropped.
cv::Mat lwcvBriefDescribe(const cv::Mat& gray, std::vector<cv::KeyPoint>& keypoints);
