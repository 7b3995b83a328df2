#include "ocr/pages/quick_page_match.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>

#include "foundation/check.h"
#include "foundation/log.h"
#include "imaging/features/brief.h"
#include "imaging/image_helpers.h"
#include "ocr/pages/angles.h"
#include "ocr/pages/nearby_pairs.h"
#include "ocr/pages/page_corners.h"
#include "ocr/pages/page_geometry.h"

namespace {

constexpr std::size_t kMinKeypoints = 10;
constexpr float kFastDiameter = 7;  // pixels: what FAST gives each corner as its size
constexpr std::size_t kMaxPairs = 350;

constexpr double kMinInside = 0.8;
constexpr int kMinMatches = 6;
constexpr double kMinEvaluation = 4;

// Pixels of the model page.
constexpr float kMaxCornerShift = 80;
constexpr float kMaxSizeChange = 10;

bool hasEnoughCorners(const QvPageFeature& feature) {
    if (feature.keypoints.size() >= kMinKeypoints)
        return true;
    qvLog(L"错误：快速匹配页面特征点太少");
    return false;
}

bool fillsCutOut(const cv::RotatedRect& found, cv::Size2f cutOut) {
    const auto corners = qvCornersOf(found);
    const auto ideal = qvCornersOf({cv::Point2f(cutOut) / 2, cutOut, 0});
    float dx = 0;
    float dy = 0;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        dx = std::max(dx, std::abs(corners[i].x - ideal[i].x));
        dy = std::max(dy, std::abs(corners[i].y - ideal[i].y));
    }
    const float dw = std::abs(found.size.width - cutOut.width);
    const float dh = std::abs(found.size.height - cutOut.height);
    if (std::max(dx, dy) <= kMaxCornerShift && std::max(dw, dh) <= kMaxSizeChange)
        return true;
    qvLogf(L"快速匹配位置相差太大，x偏移: %.02f, y偏移: %.02f, 宽度差: %.02f, 高度差: %.02f", dx, dy, dw, dh);
    return false;
}

// The corners of `view` that lie in the cut-out which `toCutOut` makes of the scan, placed as they lie in it.
QvPageFeature cornersInCutOut(const QvFitView& view, const cv::Mat& toCutOut, cv::Size cutOut) {
    const QvAffine fromView = qvCompose(QvAffine(toCutOut.ptr<double>()), qvInverse(view.fromScan));
    const cv::Rect2d inside({}, cutOut);
    QvPageFeature feature;
    feature.descriptors.create(static_cast<int>(view.points.size()), kBriefBytes, CV_8UC1);
    for (std::size_t i = 0; i < view.points.size(); ++i) {
        const cv::Point2d place = qvApply(fromView, view.points[i]);
        if (! inside.contains(place))
            continue;
        std::memcpy(feature.descriptors.ptr(static_cast<int>(feature.keypoints.size())), view.bits[i].words.data(),
                    kBriefBytes);
        feature.keypoints.emplace_back(cv::Point2f(place), kFastDiameter);
    }
    feature.descriptors.resize(feature.keypoints.size());
    return feature;
}

cv::RotatedRect backOnScan(const cv::RotatedRect& found, const cv::Mat& toCutOut, float cutOutAngle) {
    cv::Mat1d toScan;
    cv::invertAffineTransform(toCutOut, toScan);
    const cv::Size2d size(found.size.width * cv::norm(toScan.col(0)), found.size.height * cv::norm(toScan.col(1)));
    return {lwcvTransformPoint(toScan, found.center), size,
            static_cast<float>(qvNormalizedAngle(found.angle + cutOutAngle))};
}

}  // namespace

bool qvQuickMakePageFeature(const cv::Mat& gray, QvPageFeature& feature) {
    feature = qvTurnedPageFeature(qvFindPageCorners(gray), 0);
    return hasEnoughCorners(feature);
}

bool qvQuickMakeModelFeatures(std::vector<QvPageFeature>& features, const std::vector<cv::Mat>& pageGrays) {
    features.clear();
    for (const cv::Mat& page : pageGrays) {
        if (! qvQuickMakePageFeature(page, features.emplace_back())) {
            features.clear();
            return false;
        }
    }
    return true;
}

QvQuickMatch qvQuickMatchPage(const QvPageFeature& model, cv::Size modelSize, const cv::RotatedRect& predicted,
                              const cv::Mat& grayImg, QvScanViews& views) {
    QV_ASSERT(! grayImg.empty() && grayImg.type() == CV_8UC1);
    cv::Mat toCutOut;
    QvPageFeature feature;
    if (const QvFitView* view = views.forPage(predicted, modelSize)) {
        toCutOut = lwcvUprightTransform(predicted, modelSize);
        feature = cornersInCutOut(*view, toCutOut, modelSize);
        if (! hasEnoughCorners(feature))
            return {};
    } else {
        cv::Mat cutOut;
        lwcvCropRotatedRect(grayImg, predicted, cutOut, modelSize, kPaperWhite, &toCutOut);
        if (! qvQuickMakePageFeature(cutOut, feature))
            return {};
    }

    const std::vector<QvPointPair> pairs = qvFindNearbyPairs(model, feature, modelSize).take(kMaxPairs);
    const QvPageEstimate page = qvEstimatePageTransform(pairs, modelSize, modelSize, {}, kMinInside);
    qvLogf(L"快速匹配结果 匹配%d个，评价%.03f", page.matches, page.evaluation);
    if (page.matches < kMinMatches || page.evaluation < kMinEvaluation)
        return {QV_TASK_STATE_PAGE_NOT_FOUND, {}, page.evaluation};
    if (! fillsCutOut(page.position, modelSize))
        return {QV_TASK_STATE_PAGE_SIZE_DIFFERS, {}, page.evaluation};
    return {QV_TASK_STATE_SUCCESS, backOnScan(page.position, toCutOut, predicted.angle), page.evaluation};
}
