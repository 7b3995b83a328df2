#include "ocr/pages/page_geometry.h"

#include <algorithm>

std::array<cv::Point2f, 4> qvCornersOf(const cv::RotatedRect& rect) {
    std::array<cv::Point2f, 4> corners;
    rect.points(corners.data());
    return corners;
}

cv::RotatedRect qvScaledRect(const cv::RotatedRect& rect, double factor) {
    const auto f = static_cast<float>(factor);
    return {rect.center * f, rect.size * f, rect.angle};
}

cv::Size qvSizeAtPageDpi(cv::Size2d size, int dpi) {
    const double scale = static_cast<double>(dpi) / kPageDpi;
    return {cvRound(size.width / scale), cvRound(size.height / scale)};
}

bool qvLiesWithin(cv::Point2f point, const cv::RotatedRect& rect) {
    const auto [bottomLeft, topLeft, topRight, bottomRight] = qvCornersOf(rect);
    const auto liesAlong = [offset = point - topLeft](cv::Point2f side) {
        return 0 < offset.dot(side) && offset.dot(side) < side.dot(side);
    };
    return liesAlong(topRight - topLeft) && liesAlong(bottomLeft - topLeft);
}

bool QvPageScale::isDistorted() const {
    constexpr double kMinAspectAgreement = 0.9;
    return std::min(x / y, y / x) < kMinAspectAgreement;
}

void qvOffsetMark(QvPageMark& mark, cv::Point offset) {
    mark.center += cv::Point2f(offset);
    for (cv::Point& corner : mark.contour)
        corner += offset;
}

void qvOffsetPageLocation(QvPageLocation& page, cv::Point offset) {
    page.position.center += cv::Point2f(offset);
    for (QvPageMark& mark : page.marks)
        qvOffsetMark(mark, offset);
}

void qvScaleMark(QvPageMark& mark, double factor) {
    mark.center *= factor;
    mark.size = mark.size * static_cast<float>(factor);
    for (cv::Point& corner : mark.contour)
        corner *= factor;
}

void qvScalePageLocation(QvPageLocation& page, double factor) {
    page.position = qvScaledRect(page.position, factor);
    for (QvPageMark& mark : page.marks)
        qvScaleMark(mark, factor);
}
