#include "ocr/grids/inked_over.h"

#include <opencv2/core.hpp>

#include "imaging/image_helpers.h"

namespace {

constexpr double kFrameShare = 0.15;  // of each side
constexpr double kInkedOverShare = 0.75;
constexpr int kLightestInk = 127;  // grey level

}  // namespace

cv::Rect qvMiddleOf(cv::Size box) {
    const auto frame = [](int side) { return cvRound(side * kFrameShare); };
    return {frame(box.width), frame(box.height), box.width - 2 * frame(box.width), box.height - 2 * frame(box.height)};
}

bool qvIsInkedOver(const cv::Mat& box) {
    const cv::Rect middle = qvMiddleOf(box.size());
    if (middle.empty())
        return false;
    cv::Mat gray;
    lwcvToGray(box(middle), gray);
    return cv::countNonZero(gray <= kLightestInk) > kInkedOverShare * middle.area();
}
