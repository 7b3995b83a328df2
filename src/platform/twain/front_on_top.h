// The two faces of a sheet as one colour image.
#pragma once

#include <opencv2/core/mat.hpp>

// Each face is centred in its own half of a white canvas, the front in the upper.
cv::Mat lwFrontOnTop(const cv::Mat& front, const cv::Mat& back);
