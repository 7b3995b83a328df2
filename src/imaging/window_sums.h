// Sums and means of a grey image over a sliding window, several times as fast as OpenCV's for the small windows here.
#pragma once

#include <opencv2/core/mat.hpp>

// One sum for each place where the window lies wholly in the image.
cv::Mat1i lwcvWindowSums(const cv::Mat1b& gray, cv::Size window);

// As cv::blur, for a window with odd sides.
cv::Mat1b lwcvBlur(const cv::Mat1b& gray, cv::Size window);
