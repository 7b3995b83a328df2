// Bilinear resampling, made fast for what scans mostly need: a slight turn, either way up, at nearly one scale.
#pragma once

#include <opencv2/core/mat.hpp>

// Gives the very pixels of cv::warpAffine with INTER_LINEAR and BORDER_CONSTANT.
void lwcvWarpAffine(const cv::Mat& src, cv::Mat& dst, const cv::Mat& map, cv::Size size, const cv::Scalar& borderColor);
