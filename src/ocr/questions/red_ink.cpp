#include "ocr/questions/red_ink.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

#include "foundation/check.h"
#include "ocr/grids/masks.h"
#include "ocr/grids/rects.h"

namespace {

constexpr int kMinStrokeBreadth = 3;  // pixels

// Red's lead over the other two, less a share for leaning towards orange or purple.
uchar redness(const cv::Vec3b& pixel) {
    const int blue = pixel[0];
    const int green = pixel[1];
    const int red = pixel[2];
    if (red <= std::min(green, blue) || red < std::max(green, blue))
        return 0;
    return cv::saturate_cast<uchar>((red - (0.4 * blue + 0.6 * green)) * 2 - std::abs(green - blue) * 0.5);
}

}  // namespace

void qvRedInkMap(const cv::Mat& bgr, cv::Mat& red) {
    QV_ASSERT(! bgr.empty() && bgr.type() == CV_8UC3);
    cv::Mat1b map(bgr.size());
    for (int y = 0; y < bgr.rows; ++y) {
        const auto* row = bgr.ptr<cv::Vec3b>(y);
        std::transform(row, row + bgr.cols, map[y], redness);
    }
    red = map;
}

std::vector<cv::Rect> qvFindStrokes(const cv::Mat& mask, const cv::Mat& element, int minLength) {
    cv::Mat joined;
    cv::dilate(mask, joined, element);
    std::vector<cv::Rect> strokes;
    for (const auto& outline : qvOuterContours(joined)) {
        const cv::Rect bounds = qvGrowRect(cv::boundingRect(outline), -(element.cols / 2));
        const auto [breadth, length] = std::minmax(bounds.width, bounds.height);
        if (length >= minLength && breadth >= kMinStrokeBreadth)
            strokes.push_back(bounds);
    }
    return strokes;
}
