#include "ocr/pages/surf_page_match.h"

#include <opencv2/flann/miniflann.hpp>

#include <algorithm>
#include <utility>

#include "foundation/check.h"
#include "foundation/log.h"
#include "imaging/features/surf.h"
#include "ocr/pages/best_pairs.h"
#include "ocr/pages/page_geometry.h"

namespace {

constexpr std::size_t kMinKeypoints = 15;

// Three pages of dense print at the slowest level. It bounds the time that a scan of pure noise takes.
constexpr std::size_t kMaxKeypoints = 20000;

constexpr int kTrees = 4;
constexpr int kChecks = 32;
constexpr int kNeighbours = 3;

// Between descriptors of unit length.
constexpr double kMaxDistance = 0.35;
constexpr double kMinReferenceDistance = 0.01;

constexpr double kMinInside = 0.9;
constexpr int kMinMatches = 6;
constexpr double kMinEvaluation = 4;
constexpr double kMinScaleAgreement = 0.92;

bool areEnough(const std::vector<cv::KeyPoint>& keypoints) {
    if (keypoints.size() < kMinKeypoints)
        qvLog(L"错误：页面特征点太少");
    return keypoints.size() >= kMinKeypoints;
}

// The scan's keypoints, searchable by their descriptors.
class ScanIndex {
public:
    explicit ScanIndex(const QvPageFeature& scan) : keypoints_(scan.keypoints) {
        // The trees are drawn from this thread's generator: from a fresh one, a sheet reads alike on every worker.
        const cv::RNG before = std::exchange(cv::theRNG(), cv::RNG());
        index_.build(scan.descriptors, cv::flann::KDTreeIndexParams(kTrees));
        cv::theRNG() = before;
    }

    // Print repeats itself, so each model keypoint may pair with several of the scan. A pair counts for
    // more the clearer it stands out from the last of them.
    QvBestPairs pairsWith(const QvPageFeature& model, const std::vector<cv::RotatedRect>& taken) {
        cv::Mat1i neighbours;
        cv::Mat1f distances;
        index_.knnSearch(model.descriptors, neighbours, distances, kNeighbours, cv::flann::SearchParams(kChecks));
        cv::sqrt(distances, distances);
        QvBestPairs pairs;
        for (int k = 0; k < neighbours.rows; ++k) {
            const double reference = std::max<double>(distances(k, kNeighbours - 1), kMinReferenceDistance);
            for (int n = 0; n < kNeighbours && distances(k, n) < kMaxDistance; ++n) {
                const cv::Point2f point = keypoints_[neighbours(k, n)].pt;
                if (std::ranges::none_of(taken, [&](const auto& page) { return qvLiesWithin(point, page); }))
                    pairs.add(model.keypoints[k].pt, point,
                              distances(k, n) * distances(k, n) / reference / kMaxDistance);
            }
        }
        return pairs;
    }

private:
    const std::vector<cv::KeyPoint>& keypoints_;
    cv::flann::Index index_;
};

bool qvPageMatcherMatchPages(const QvModelPages& modelPages, QvScanFeatures& features, int level, std::size_t keep,
                             std::vector<QvPageEstimate>& pages) {
    const std::vector<cv::Mat>& modelPageGrays = modelPages.pageGrayImgs;
    const std::vector<QvPageFeature>& modelPageFeatures = modelPages.surfFeatures[level];
    QV_ASSERT(modelPageGrays.size() == modelPageFeatures.size());
    const QvPageFeature* scan = features.at(level);
    if (! scan) {
        qvLog(L"错误：当前试卷特征点不足");
        return false;
    }
    const cv::Size gray = features.size();
    ScanIndex index(*scan);
    std::vector<cv::RotatedRect> taken;
    for (std::size_t p = 0; p < modelPageFeatures.size(); ++p) {
        const std::vector<QvPointPair> pairs = index.pairsWith(modelPageFeatures[p], taken).take(keep);
        const QvPageEstimate& page =
            pages.emplace_back(qvEstimatePageTransform(pairs, modelPageGrays[p].size(), gray, taken, kMinInside));
        qvLogf(L"普通匹配 级别: %d，第%d页匹配 %d 个，评价 %.03f", level, p, page.matches, page.evaluation);
        if (page.matches < kMinMatches || page.evaluation < kMinEvaluation) {
            qvLogf(L"错误：第%d页正确匹配点太少或评价太低", p);
            return false;
        }
        taken.push_back(page.position);
    }
    return true;
}

QV_TASK_STATE checkShapes(const std::vector<QvPageEstimate>& pages, const std::vector<cv::Mat>& modelPageGrays) {
    std::vector<QvPageScale> scales;
    double mean = 0;
    for (std::size_t i = 0; i < pages.size(); ++i)
        mean += scales.emplace_back(pages[i].position.size, modelPageGrays[i].size()).mean();
    mean /= static_cast<double>(pages.size());
    for (std::size_t i = 0; i < scales.size(); ++i) {
        if (scales[i].isDistorted()) {
            qvLogf(L"错误：页面%d宽高比误差较大", i);
            return QV_TASK_STATE_PAGE_ASPECT_DIFFERS;
        }
        if (std::min(scales[i].mean() / mean, mean / scales[i].mean()) < kMinScaleAgreement) {
            qvLogf(L"错误：页面%d缩放比与平均缩放比误差较大", i);
            return QV_TASK_STATE_PAGE_SCALES_DIFFER;
        }
    }
    return QV_TASK_STATE_SUCCESS;
}

}  // namespace

double QvLevelMatch::leastEvaluation() const {
    return pages.empty() ? 0 : std::ranges::min(pages, {}, &QvPageEstimate::evaluation).evaluation;
}

bool QvLevelMatch::everyPageReaches(int matches, double evaluation) const {
    return std::ranges::all_of(
        pages, [&](const QvPageEstimate& page) { return page.matches >= matches && page.evaluation >= evaluation; });
}

bool qvPageMatcherMakePageFeature(const cv::Mat& gray, int level, QvPageFeature& feature) {
    const LwcvIntegralImage image(gray);
    feature.keypoints = lwcvSurfDetect(image, kSpeedLevelThresholds.at(level));
    feature.keypoints.resize(std::min(feature.keypoints.size(), kMaxKeypoints));
    feature.descriptors = lwcvSurfDescribe(image, feature.keypoints);
    return areEnough(feature.keypoints);
}

bool qvPageMatcherThinPageFeature(const QvPageFeature& slower, int level, QvPageFeature& feature) {
    const auto firstWeak = std::ranges::partition_point(
        slower.keypoints, [&](const cv::KeyPoint& point) { return point.response > kSpeedLevelThresholds.at(level); });
    feature.keypoints.assign(slower.keypoints.begin(), firstWeak);
    feature.descriptors = slower.descriptors.rowRange(0, static_cast<int>(feature.keypoints.size()));
    return areEnough(feature.keypoints);
}

QvScanFeatures::QvScanFeatures(const cv::Mat& gray) : size_(gray.size()), image_(gray) {}

const QvPageFeature* QvScanFeatures::at(int level) {
    std::optional<QvPageFeature>& feature = levels_.at(level);
    if (feature)
        return feature->keypoints.size() >= kMinKeypoints ? &*feature : nullptr;
    if (! detected_) {
        all_ = lwcvSurfDetect(image_, kSpeedLevelThresholds.front());
        all_.resize(std::min(all_.size(), kMaxKeypoints));
        descriptors_.create(0, kSurfDescriptorLength, CV_32F);
        detected_ = true;
    }
    const auto firstWeak = std::ranges::partition_point(
        all_, [&](const cv::KeyPoint& point) { return point.response > kSpeedLevelThresholds.at(level); });
    const auto count = static_cast<int>(firstWeak - all_.begin());
    if (count > descriptors_.rows) {
        std::vector<cv::KeyPoint> more(all_.begin() + descriptors_.rows, firstWeak);
        descriptors_.push_back(lwcvSurfDescribe(image_, more));
        std::ranges::copy(more, all_.begin() + descriptors_.rows - static_cast<int>(more.size()));
    }
    feature = QvPageFeature{descriptors_.rowRange(0, count), {all_.begin(), firstWeak}};
    return areEnough(feature->keypoints) ? &*feature : nullptr;
}

QvLevelMatch qvMatchPagesAtLevel(const QvModelPages& modelPages, QvScanFeatures& scan, int level, std::size_t keep) {
    QV_ASSERT(modelPages.pageGrayImgs.size() == 1 || modelPages.pageGrayImgs.size() == 2);
    const int builtLevel = std::clamp(level, 0, static_cast<int>(modelPages.surfFeatures.size()) - 1);
    QvLevelMatch match;
    if (qvPageMatcherMatchPages(modelPages, scan, builtLevel, keep, match.pages))
        match.state = checkShapes(match.pages, modelPages.pageGrayImgs);
    return match;
}
