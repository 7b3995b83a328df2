#include "ocr/pages/surf_page_match.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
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

// Between descriptors of unit length.
constexpr double kMaxDistance = 0.35;
constexpr double kMinReferenceDistance = 0.01;
// A keypoint's nearest are sought where one of them lies this near, as a squared distance: a little beyond
// kMaxDistance, so that no rounding of it hides a pair nearer than that.
constexpr auto kSquaredReach = static_cast<float>(kMaxDistance * kMaxDistance * 1.0001);
// Words of the descriptors' leading elements, two to a word, that screen a pair: those of the four middle regions,
// which leave some 0.1 % of the pairs of a page and another form's within reach. Two regions leave 3 %, each of which
// costs a whole comparison.
constexpr int kScreeningWords = 16;

constexpr double kMinInside = 0.9;
constexpr int kMinMatches = 6;
constexpr double kMinEvaluation = 4;
constexpr double kMinScaleAgreement = 0.92;

bool areEnough(const std::vector<cv::KeyPoint>& keypoints) {
    if (keypoints.size() < kMinKeypoints)
        qvLog(L"错误：页面特征点太少");
    return keypoints.size() >= kMinKeypoints;
}

// Print repeats itself, so each model keypoint may pair with several of the scan. A pair counts for more the clearer
// it stands out from the last of them.
QvBestPairs pairsWith(const std::vector<LwcvNearest>& nearest, const QvPageFeature& model, const QvPageFeature& scan,
                      const std::vector<cv::RotatedRect>& taken) {
    QvBestPairs pairs;
    for (std::size_t k = 0; k < nearest.size(); ++k) {
        const LwcvNearest& near = nearest[k];
        const double reference = std::max<double>(std::sqrt(near.squaredDistances.back()), kMinReferenceDistance);
        for (int n = 0; n < kNearestCount && near.indices[n] >= 0; ++n) {
            const double distance = std::sqrt(near.squaredDistances[n]);
            if (distance >= kMaxDistance)
                break;
            const cv::Point2f point = scan.keypoints[near.indices[n]].pt;
            if (std::ranges::none_of(taken, [&](const auto& page) { return qvLiesWithin(point, page); }))
                pairs.add(model.keypoints[k].pt, point, distance * distance / reference / kMaxDistance);
        }
    }
    return pairs;
}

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
    std::vector<cv::RotatedRect> taken;
    for (std::size_t p = 0; p < modelPageFeatures.size(); ++p) {
        const std::vector<QvPointPair> pairs =
            pairsWith(features.nearestTo(modelPages, p, level), modelPageFeatures[p], *scan, taken).take(keep);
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

std::size_t QvLevelMatch::pagesFound() const {
    if (state != QV_TASK_STATE_SUCCESS && state != QV_TASK_STATE_PAGE_NOT_FOUND)
        return 0;
    const auto unfound = std::ranges::find_if(pages, [](const QvPageEstimate& page) {
        return page.matches < kMinMatches || page.evaluation < kMinEvaluation;
    });
    return static_cast<std::size_t>(unfound - pages.begin());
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

QvNearestByLevel::QvNearestByLevel(std::vector<int> modelCounts, std::vector<int> scanCounts, float squaredReach)
    : modelCounts_(std::move(modelCounts)),
      scanCounts_(std::move(scanCounts)),
      squaredReach_(squaredReach),
      byScanLevel_(scanCounts_.size(), std::vector<LwcvNearest>(modelCounts_.empty() ? 0 : modelCounts_.front())),
      found_(scanCounts_.size(), std::vector<bool>(modelCounts_.empty() ? 0 : modelCounts_.front())),
      screened_(modelCounts_.size(), std::vector<std::optional<std::vector<bool>>>(scanCounts_.size())),
      modelSteps_(modelCounts_.size()),
      scanSteps_(scanCounts_.size()) {
    QV_ASSERT(modelCounts_.size() == scanCounts_.size());
    QV_ASSERT(std::ranges::is_sorted(modelCounts_, std::greater()) &&
              std::ranges::is_sorted(scanCounts_, std::greater()));
}

cv::Range QvNearestByLevel::newAt(const std::vector<int>& counts, int level) {
    const auto next = static_cast<std::size_t>(level) + 1;
    return {next < counts.size() ? counts[next] : 0, counts[level]};
}

const LwcvDescriptorSteps& QvNearestByLevel::stepsAt(std::vector<std::optional<LwcvDescriptorSteps>>& steps,
                                                     const std::vector<int>& counts, int level,
                                                     const cv::Mat& descriptors) {
    std::optional<LwcvDescriptorSteps>& made = steps[level];
    if (! made)
        made.emplace(descriptors, newAt(counts, level), lwcvSurfMiddleFirst());
    return *made;
}

const std::vector<bool>& QvNearestByLevel::screened(int modelLevel, int scanLevel, const cv::Mat& model,
                                                    const cv::Mat& scan) {
    std::optional<std::vector<bool>>& within = screened_[modelLevel][scanLevel];
    if (! within)
        within = lwcvWithinReach(stepsAt(modelSteps_, modelCounts_, modelLevel, model),
                                 stepsAt(scanSteps_, scanCounts_, scanLevel, scan), squaredReach_, kScreeningWords);
    return *within;
}

std::vector<bool> QvNearestByLevel::wantedAt(int level, const cv::Mat& model, const cv::Mat& scan) {
    const auto levels = static_cast<int>(modelCounts_.size());
    std::vector<bool> wanted(model.rows);
    for (int modelLevel = level; modelLevel < levels; ++modelLevel) {
        const cv::Range rows = newAt(modelCounts_, modelLevel);
        for (int scanLevel = level; scanLevel < levels; ++scanLevel) {
            const std::vector<bool>& within = screened(modelLevel, scanLevel, model, scan);
            for (int k = rows.start; k < rows.end; ++k)
                wanted[k] = wanted[k] || within[k - rows.start];
        }
    }
    return wanted;
}

void QvNearestByLevel::findNearest(int modelLevel, int scanLevel, const std::vector<bool>& wanted, const cv::Mat& model,
                                   const cv::Mat& scan) {
    const cv::Range rows = newAt(modelCounts_, modelLevel);
    std::vector<bool>& found = found_[scanLevel];
    std::vector<int> places;
    std::vector<float> limits;
    for (int k = rows.start; k < rows.end; ++k) {
        if (wanted[k] && ! found[k]) {
            places.push_back(k - rows.start);
            limits.push_back(fasterNearest(k, scanLevel).squaredDistances.back());
        }
    }
    if (places.empty())
        return;
    std::vector<LwcvNearest> nearest(places.size());
    lwcvOfferNearest(stepsAt(modelSteps_, modelCounts_, modelLevel, model).picked(places),
                     stepsAt(scanSteps_, scanCounts_, scanLevel, scan), nearest, limits);
    for (std::size_t i = 0; i < places.size(); ++i) {
        byScanLevel_[scanLevel][rows.start + places[i]] = nearest[i];
        found[rows.start + places[i]] = true;
    }
}

LwcvNearest QvNearestByLevel::fasterNearest(int k, int scanLevel) const {
    LwcvNearest nearest;
    for (int faster = static_cast<int>(scanCounts_.size()) - 1; faster > scanLevel; --faster) {
        QV_ASSERT(found_[faster][k]);
        nearest.offer(byScanLevel_[faster][k]);
    }
    return nearest;
}

std::vector<LwcvNearest> QvNearestByLevel::at(int level, const cv::Mat& model, const cv::Mat& scan) {
    QV_ASSERT(model.rows == modelCounts_.at(level) && scan.rows == scanCounts_.at(level));
    const auto levels = static_cast<int>(modelCounts_.size());
    const std::vector<bool> wanted = wantedAt(level, model, scan);
    for (int modelLevel = level; modelLevel < levels; ++modelLevel) {
        for (int scanLevel = levels - 1; scanLevel >= level; --scanLevel)
            findNearest(modelLevel, scanLevel, wanted, model, scan);
    }
    // The scan's keypoints in their order: those of the fastest level first.
    std::vector<LwcvNearest> nearest(model.rows);
    for (int k = 0; k < model.rows; ++k) {
        for (int scanLevel = levels - 1; scanLevel >= level && wanted[k]; --scanLevel)
            nearest[k].offer(byScanLevel_[scanLevel][k]);
    }
    return nearest;
}

QvScanFeatures::QvScanFeatures(const cv::Mat& gray) : size_(gray.size()), image_(gray) {}

void QvScanFeatures::detect() {
    if (detected_)
        return;
    all_ = lwcvSurfDetect(image_, kSpeedLevelThresholds.front());
    all_.resize(std::min(all_.size(), kMaxKeypoints));
    descriptors_.create(0, kSurfDescriptorLength, CV_32F);
    detected_ = true;
}

int QvScanFeatures::countAt(int level) {
    detect();
    const auto firstWeak = std::ranges::partition_point(
        all_, [&](const cv::KeyPoint& point) { return point.response > kSpeedLevelThresholds.at(level); });
    return static_cast<int>(firstWeak - all_.begin());
}

const QvPageFeature* QvScanFeatures::at(int level) {
    std::optional<QvPageFeature>& feature = levels_.at(level);
    if (feature)
        return feature->keypoints.size() >= kMinKeypoints ? &*feature : nullptr;
    const int count = countAt(level);
    if (count > descriptors_.rows) {
        std::vector<cv::KeyPoint> more(all_.begin() + descriptors_.rows, all_.begin() + count);
        descriptors_.push_back(lwcvSurfDescribe(image_, more));
        std::ranges::copy(more, all_.begin() + descriptors_.rows - static_cast<int>(more.size()));
    }
    feature = QvPageFeature{descriptors_.rowRange(0, count), {all_.begin(), all_.begin() + count}};
    return areEnough(feature->keypoints) ? &*feature : nullptr;
}

std::vector<LwcvNearest> QvScanFeatures::nearestTo(const QvModelPages& model, std::size_t page, int level) {
    const QvPageFeature* scan = at(level);
    QV_ASSERT(scan != nullptr && (nearest_.empty() || matchedModel_ == &model));
    if (nearest_.empty()) {
        matchedModel_ = &model;
        for (std::size_t p = 0; p < model.pageGrayImgs.size(); ++p) {
            std::vector<int> modelCounts;
            std::vector<int> scanCounts;
            for (std::size_t built = 0; built < model.surfFeatures.size(); ++built) {
                modelCounts.push_back(static_cast<int>(model.surfFeatures[built][p].keypoints.size()));
                scanCounts.push_back(countAt(static_cast<int>(built)));
            }
            nearest_.emplace_back(std::move(modelCounts), std::move(scanCounts), kSquaredReach);
        }
    }
    return nearest_.at(page).at(level, model.surfFeatures.at(level)[page].descriptors, scan->descriptors);
}

QvLevelMatch qvMatchPagesAtLevel(const QvModelPages& modelPages, QvScanFeatures& scan, int level, std::size_t keep) {
    QV_ASSERT(modelPages.pageGrayImgs.size() == 1 || modelPages.pageGrayImgs.size() == 2);
    const int builtLevel = std::clamp(level, 0, static_cast<int>(modelPages.surfFeatures.size()) - 1);
    QvLevelMatch match;
    if (qvPageMatcherMatchPages(modelPages, scan, builtLevel, keep, match.pages))
        match.state = checkShapes(match.pages, modelPages.pageGrayImgs);
    return match;
}
