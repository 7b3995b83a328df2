// Whether a scan holds black and white alone, as a scanner's 1-bit mode saves a page, and whether that mode spread
// grey into dots.
#pragma once

#include <opencv2/core/mat.hpp>

// Of an 8-bit grey image: false for any other.
bool lwcvIsBilevel(const cv::Mat& image);

// Of a 1-bit scan as `lwcvIsBilevel` takes it: the share of its black pixels whose four neighbours are all white,
// 0 when it has none. Strokes cut at a threshold leave few such pixels; grey spread into dots is mostly made of them.
double lwcvLoneBlackShare(const cv::Mat& bilevel);
