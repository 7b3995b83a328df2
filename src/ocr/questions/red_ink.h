// Tells the teacher's red ink from print and from the pupil's writing.
#pragma once

#include <opencv2/core/mat.hpp>

#include <vector>

// How red each pixel is: 0 for grey, blue and green, 255 for pure red.
void qvRedInkMap(const cv::Mat& bgr, cv::Mat& red);

// The bounds of the strokes in `mask`; pieces that touch when dilated by `element` are one stroke.
// A stroke counts when it is at least `minLength` pixels wide or high and is no hairline.
std::vector<cv::Rect> qvFindStrokes(const cv::Mat& mask, const cv::Mat& element, int minLength);
