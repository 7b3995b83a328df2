// Morphology with rectangular elements on masks of 0 and 255, in place, and the thresholds that make them.
#pragma once

#include <opencv2/core/mat.hpp>

#include <vector>

// What lies beyond the edge of a mask.
enum class QvOutside {
    Ignored,  // it never decides a pixel
    Blank,    // background: a shape that touches the edge must be as large as one inside
};

void qvDilateMask(cv::Mat& mask, cv::Size element);
void qvOpenMask(cv::Mat& mask, cv::Size element, QvOutside outside);
void qvCloseMask(cv::Mat& mask, cv::Size element, QvOutside outside = QvOutside::Ignored);

// Sets the pixels above `level`.
cv::Mat qvMaskAbove(const cv::Mat& gray, int level);

// Sets the pixels that are at least `contrast` darker than the mean of the square `window` around them.
cv::Mat qvInkMask(const cv::Mat& gray, int window, int contrast);

// Shares of a row that are set. Between the two, a row counts as what the row above it was.
struct QvRulingLimits {
    double clearBelow;
    double ruledAbove;
};

// The rows at which a mask of horizontal lines turns from clear to ruled or back.
std::vector<int> qvRulingEdges(const cv::Mat& mask, QvRulingLimits limits, bool beginsRuled);

// The outline of every shape, also of those that lie within another's hole.
std::vector<std::vector<cv::Point>> qvOuterContours(const cv::Mat& mask);
