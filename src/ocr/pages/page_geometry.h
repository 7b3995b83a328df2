// Moving and scaling located marks and pages.
#pragma once

#include <opencv2/core/types.hpp>

#include <array>

#include "paper/paper_info.h"

// Marks are found, pages matched and sheets read at this resolution.
constexpr int kPageDpi = 100;

// Bottom-left, top-left, top-right and bottom-right of the rectangle as it stands upright.
std::array<cv::Point2f, 4> qvCornersOf(const cv::RotatedRect& rect);

cv::RotatedRect qvScaledRect(const cv::RotatedRect& rect, double factor);

// What a size in pixels of a scan comes to at 100 dpi.
cv::Size qvSizeAtPageDpi(cv::Size2d size, int dpi);

// False on the edge.
bool qvLiesWithin(cv::Point2f point, const cv::RotatedRect& rect);

// How much of `rect`, from 0 to 1, lies in `other`.
double qvShareInside(const cv::Rect& rect, const cv::Rect& other);

// How much larger a located page is than its model, along the width (x) and the height (y).
struct QvPageScale {
    QvPageScale(cv::Size2d page, cv::Size2d model) : x(page.width / model.width), y(page.height / model.height) {}

    double mean() const { return (x + y) / 2; }
    bool isDistorted() const;

    double x;
    double y;
};

void qvOffsetMark(QvPageMark& mark, cv::Point offset);
void qvOffsetPageLocation(QvPageLocation& page, cv::Point offset);
void qvScaleMark(QvPageMark& mark, double factor);
void qvScalePageLocation(QvPageLocation& page, double factor);
