// One attempt of the SURF matcher: every page of a model against a scan, at one speed level.
#pragma once

#include <opencv2/core/mat.hpp>

#include <array>
#include <optional>
#include <vector>

#include "imaging/features/integral_image.h"
#include "ocr/pages/page_transform.h"
#include "paper/paper_info.h"
#include "paper/task_state.h"

// The Hessian threshold of each speed level: the higher, the fewer keypoints and the faster the match.
constexpr std::array<double, 5> kSpeedLevelThresholds{500, 1000, 2000, 4000, 6000};
constexpr int kFastestLevel = static_cast<int>(kSpeedLevelThresholds.size()) - 1;

struct QvLevelMatch {
    QV_TASK_STATE state = QV_TASK_STATE_PAGE_NOT_FOUND;
    std::vector<QvPageEstimate> pages;  // up to and including the first that failed

    double leastEvaluation() const;
    bool everyPageReaches(int matches, double evaluation) const;
};

// False when the page has too few keypoints at this level.
bool qvPageMatcherMakePageFeature(const cv::Mat& gray, int level, QvPageFeature& feature);

// The same from the feature of a slower level, which holds all that a faster one would find.
bool qvPageMatcherThinPageFeature(const QvPageFeature& slower, int level, QvPageFeature& feature);

// The SURF features of a scan at every speed level, from one detection: a faster level keeps the strongest
// keypoints of a slower one, so the determinant of the Hessian is computed once however many levels are tried.
class QvScanFeatures {
public:
    // `gray` is the scan at about 100 dpi, and must outlive this.
    explicit QvScanFeatures(const cv::Mat& gray);

    cv::Size size() const { return size_; }

    // None when the scan has too few keypoints at the level.
    const QvPageFeature* at(int level);

private:
    cv::Size size_;
    LwcvIntegralImage image_;
    std::vector<cv::KeyPoint> all_;  // at the slowest level, strongest first; described as far as needed
    cv::Mat descriptors_;
    std::array<std::optional<QvPageFeature>, kSpeedLevelThresholds.size()> levels_;
    bool detected_ = false;
};

// `keep` limits the point pairs for each page.
QvLevelMatch qvMatchPagesAtLevel(const QvModelPages& modelPages, QvScanFeatures& scan, int level, std::size_t keep);
