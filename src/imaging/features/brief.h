// BRIEF (Calonder, Lepetit, Strecha and Fua, 2010): a point's surroundings as 256 brightness
// comparisons. Very cheap, but good only between images of the same scale and direction.
#pragma once

#include <opencv2/core.hpp>

#include <vector>

constexpr int kBriefBytes = 32;
// Pixels: the square around a keypoint that its comparisons are drawn from.
constexpr int kBriefPatchSide = 48;

// One row of bytes per keypoint. Keypoints whose patch does not fit the image are dropped.
cv::Mat lwcvBriefDescribe(const cv::Mat& gray, std::vector<cv::KeyPoint>& keypoints);

// The image that the comparisons are made on.
cv::Mat1b lwcvBriefSmoothed(const cv::Mat& gray);

// The same as lwcvBriefDescribe on the image turned counterclockwise by `quarters`, as cv::rotate turns it, given the
// unturned image smoothed and the keypoints on the turned one. A page is so described in every quarter turn with one
// smoothing.
cv::Mat lwcvBriefDescribeTurned(const cv::Mat1b& smoothed, int quarters, std::vector<cv::KeyPoint>& keypoints);
