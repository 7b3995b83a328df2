#include "ocr/pages/page_corners.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <numeric>

#include "foundation/check.h"
#include "imaging/features/brief.h"
#include "imaging/image_helpers.h"
#include "ocr/pages/fast_corners.h"

namespace {

constexpr std::size_t kMaxKeypoints = 4000;

// Pixels of the page. The white border lets corners near the edge be described.
constexpr int kBorder = 24;

// With a generator of its own, so that a sheet reads the same way twice.
void thinAtRandom(std::vector<cv::KeyPoint>& keypoints) {
    if (keypoints.size() <= kMaxKeypoints)
        return;
    cv::RNG random;
    for (cv::KeyPoint& keypoint : keypoints)
        std::swap(keypoint, keypoints[random.next() % keypoints.size()]);
    keypoints.resize(kMaxKeypoints);
}

// Corners lie on whole pixels, which the map takes to whole pixels exactly.
cv::Point2f turnedPlace(const cv::Matx23d& turning, cv::Point2f p) {
    const cv::Vec2d place = turning * cv::Vec3d(p.x, p.y, 1);
    return {static_cast<float>(place[0]), static_cast<float>(place[1])};
}

// Stably, so that the corners of a row keep their order.
void fileByRow(std::vector<cv::KeyPoint>& corners, int rows) {
    std::vector<int> starts(static_cast<std::size_t>(rows) + 1, 0);
    for (const cv::KeyPoint& corner : corners)
        ++starts[static_cast<int>(corner.pt.y) + 1];
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<cv::KeyPoint> filed(corners.size());
    for (const cv::KeyPoint& corner : corners)
        filed[starts[static_cast<int>(corner.pt.y)]++] = corner;
    corners = std::move(filed);
}

// FAST gives the corners row by row, each row from left to right, and its segment test and its suppression of all
// but the strongest of neighbours are the same in every quarter. A half turn reverses that order. A quarter turn
// makes each column a row, whose corners come from left to right in the order found, or in the reverse one when
// turned three quarters; filed by their new row, they come as FAST would give them on the turned page.
std::vector<cv::KeyPoint> turnedCorners(const QvPageCorners& corners, int quarters) {
    std::vector<cv::KeyPoint> turned = corners.found;
    if (quarters >= 2)
        std::ranges::reverse(turned);
    if (quarters == 0)
        return turned;
    const cv::Matx23d turning = lwcvQuarterTurn(corners.smoothed.size(), quarters);
    for (cv::KeyPoint& corner : turned)
        corner.pt = turnedPlace(turning, corner.pt);
    if (quarters % 2 == 1)
        fileByRow(turned, lwcvTurnedSize(corners.smoothed.size(), quarters).height);
    return turned;
}

// As cv::resize works it out from the scale.
cv::Size resizedSize(cv::Size size, double scale) {
    return {cv::saturate_cast<int>(size.width * scale), cv::saturate_cast<int>(size.height * scale)};
}

// At a scale of 1 cv::resize only copies. Resized into the bordered page, the page is never copied again.
void resizeInto(const cv::Mat& gray, double scale, cv::Mat& sized) {
    if (scale == 1) {
        gray.copyTo(sized);
        return;
    }
    [[maybe_unused]] const uchar* place = sized.data;
    cv::resize(gray, sized, {}, scale, scale, cv::INTER_LINEAR);
    QV_ASSERT(sized.data == place);
}

}  // namespace

bool qvCornersMissThePrint(const cv::Mat& gray) {
    constexpr double kMostPrintRank = 0.75;
    const LwcvHistogram depths = lwcvThinPrintDepths(gray);
    const long print = std::accumulate(depths.begin(), depths.end(), 0L);
    const long deep = std::accumulate(depths.begin() + kQvQuickCornerContrast, depths.end(), 0L);
    return print > 0 && static_cast<double>(deep) < (1 - kMostPrintRank) * static_cast<double>(print);
}

QvBorderedPage::QvBorderedPage(cv::Size size)
    : whole(size.height + 2 * kBorder, size.width + 2 * kBorder, CV_8UC1),
      page(whole, cv::Rect(kBorder, kBorder, size.width, size.height)) {
    // The border alone: the page is made over what lies within it.
    whole.rowRange(0, kBorder).setTo(kPaperWhite);
    whole.rowRange(kBorder + size.height, whole.rows).setTo(kPaperWhite);
    whole(cv::Rect(0, kBorder, kBorder, size.height)).setTo(kPaperWhite);
    whole(cv::Rect(kBorder + size.width, kBorder, kBorder, size.height)).setTo(kPaperWhite);
}

QvPageCorners qvFindPageCorners(const cv::Mat& gray, double scale, int contrast) {
    QV_ASSERT(! gray.empty() && gray.type() == CV_8UC1);
    QvBorderedPage bordered(resizedSize(gray.size(), scale));
    resizeInto(gray, scale, bordered.page);
    return qvFindBorderedPageCorners(bordered, contrast);
}

QvPageCorners qvFindBorderedPageCorners(const QvBorderedPage& bordered, int contrast) {
    QvPageCorners corners{.size = bordered.page.size()};
    corners.found = qvFastCorners(bordered.whole, contrast);
    corners.smoothed = lwcvBriefSmoothed(bordered.whole);
    return corners;
}

QvPageFeature qvTurnedPageFeature(const QvPageCorners& corners, int quarters) {
    QV_ASSERT(quarters >= 0 && quarters < 4);
    QvPageFeature feature;
    feature.keypoints = turnedCorners(corners, quarters);
    thinAtRandom(feature.keypoints);
    feature.descriptors = lwcvBriefDescribeTurned(corners.smoothed, quarters, feature.keypoints);
    for (cv::KeyPoint& keypoint : feature.keypoints)
        keypoint.pt -= cv::Point2f(kBorder, kBorder);
    return feature;
}
