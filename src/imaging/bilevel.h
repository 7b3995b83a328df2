// Whether a scan holds black and white alone, as a scanner's 1-bit mode saves a page.
#pragma once

#include <opencv2/core/mat.hpp>

// Of an 8-bit grey image: false for any other.
bool lwcvIsBilevel(const cv::Mat& image);
