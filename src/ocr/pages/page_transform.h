// From pairs of points believed to show the same feature to the place of a model page on a scan.
#pragma once

#include <opencv2/core/types.hpp>

#include <vector>

struct QvPointPair {
    cv::Point2f src;  // on the model page
    cv::Point2f dst;  // on the scan
    double value;     // how far the pair is trusted
};

struct QvPageEstimate {
    cv::RotatedRect position;
    int matches = 0;        // pairs that agree with the position
    double evaluation = 0;  // their values, less for those that are a little off; 0 when nothing was found
};

// The turn, scale and shift that explain the most value. Every two pairs are tried, so the result is
// repeatable and the cost cubic. The page must lie nearly upright or sideways, with `minInside` of it
// on the scan, and clear of the `existing` pages. Nothing is found when a place further off the scan fits much better.
QvPageEstimate qvEstimatePageTransform(const std::vector<QvPointPair>& pairs, cv::Size srcSize, cv::Size dstSize,
                                       const std::vector<cv::RotatedRect>& existing, double minInside);
