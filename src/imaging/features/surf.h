// Speeded-Up Robust Features (Bay, Ess, Tuytelaars and Van Gool, 2008): blobs that are found again
// and recognised when a page is turned or scaled. Stateless, so any number of threads may run it.
#pragma once

#include <opencv2/core.hpp>

#include <array>
#include <vector>

#include "imaging/features/integral_image.h"

constexpr int kSurfDescriptorLength = 128;

// The maxima of the Hessian's determinant over 4 octaves of 2 layers that exceed the threshold,
// strongest first. `response` is in squared grey levels, `size` is the side of the box filter.
std::vector<cv::KeyPoint> lwcvSurfDetect(const LwcvIntegralImage& image, double hessianThreshold);

// Gives each keypoint its `angle` and returns its extended descriptor: one row of floats, of unit length.
cv::Mat lwcvSurfDescribe(const LwcvIntegralImage& image, std::vector<cv::KeyPoint>& keypoints);

// The descriptor's elements, those of its four middle regions first. The Gaussian that weighs its samples puts most of
// a descriptor's weight there, so its leading elements bound a distance from below far more closely than the first.
const std::array<int, kSurfDescriptorLength>& lwcvSurfMiddleFirst();
