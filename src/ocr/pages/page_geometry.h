// Moving and scaling located marks and pages.
#pragma once

#include <opencv2/core/types.hpp>

#include <algorithm>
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

// How much of `rect`, from 0 to 1, lies in `other`. Without the branches of a general intersection, since the quick
// matcher asks it of every candidate page, where they are mispredicted.
inline double qvShareInside(const cv::Rect& rect, const cv::Rect& other) {
    const int width = std::min(rect.x + rect.width, other.x + other.width) - std::max(rect.x, other.x);
    const int height = std::min(rect.y + rect.height, other.y + other.height) - std::max(rect.y, other.y);
    const double area = static_cast<double>(std::max(width, 0)) * std::max(height, 0);
    return area / cv::Rect2d(rect).area();
}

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
