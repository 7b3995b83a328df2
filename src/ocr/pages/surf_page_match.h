// One attempt of the SURF matcher: every page of a model against a scan, at one speed level.
#pragma once

#include <opencv2/core/mat.hpp>

#include <array>
#include <optional>
#include <vector>

#include "imaging/features/integral_image.h"
#include "imaging/features/nearest_descriptors.h"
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
    // Where no page of the model failed the shape checks: how many of the front pages were found before the first
    // that was not.
    std::size_t pagesFound() const;
};

// False when the page has too few keypoints at this level.
bool qvPageMatcherMakePageFeature(const cv::Mat& gray, int level, QvPageFeature& feature);

// The same from the feature of a slower level, which holds all that a faster one would find.
bool qvPageMatcherThinPageFeature(const QvPageFeature& slower, int level, QvPageFeature& feature);

// For each keypoint of a model page that has a keypoint of a scan within reach, its nearest keypoints of the scan, by
// level. A faster level's keypoints are the first of a slower level's on both sides, so the pairs are compared in
// blocks of one level's new keypoints against another's, each once however many levels are tried, and a level gets what
// a search of its keypoints alone would. Most keypoints of a page of another form have none within reach, and a screen
// of every pair finds which in a fraction of the time that their nearest would take.
class QvNearestByLevel {
public:
    // How many keypoints the model page and the scan have at each level, slowest first; how near, as a squared
    // distance, a scan keypoint must lie for a model keypoint's nearest to be found.
    QvNearestByLevel(std::vector<int> modelCounts, std::vector<int> scanCounts, float squaredReach);

    // `model` and `scan` are the descriptors of the level, one row a keypoint. A model keypoint with no scan keypoint
    // of the level within reach gets none.
    std::vector<LwcvNearest> at(int level, const cv::Mat& model, const cv::Mat& scan);

private:
    // The keypoints that `level` has and the next faster one has not.
    static cv::Range newAt(const std::vector<int>& counts, int level);
    // Those keypoints' descriptors in steps, made once; `descriptors` are those of a level that has them.
    static const LwcvDescriptorSteps& stepsAt(std::vector<std::optional<LwcvDescriptorSteps>>& steps,
                                              const std::vector<int>& counts, int level, const cv::Mat& descriptors);

    // Whether each of a model level's new keypoints has one of a scan level's new ones within reach.
    const std::vector<bool>& screened(int modelLevel, int scanLevel, const cv::Mat& model, const cv::Mat& scan);
    // Which keypoints of `level` have a scan keypoint of the level within reach, by the screens of its blocks.
    std::vector<bool> wantedAt(int level, const cv::Mat& model, const cv::Mat& scan);
    // The nearest of the wanted keypoints of a model level's block among a scan level's new ones, each found once,
    // after those of the faster levels' blocks: a keypoint of the block that is no nearer than the last of those can
    // enter the nearest of no level that has the block, each of which has the faster ones first.
    void findNearest(int modelLevel, int scanLevel, const std::vector<bool>& wanted, const cv::Mat& model,
                     const cv::Mat& scan);
    // The nearest of model keypoint `k` among the new keypoints of every scan level faster than `scanLevel`.
    LwcvNearest fasterNearest(int k, int scanLevel) const;

    std::vector<int> modelCounts_;
    std::vector<int> scanCounts_;
    float squaredReach_;
    std::vector<std::vector<LwcvNearest>> byScanLevel_;  // of every model keypoint, among one level's new scan ones
    std::vector<std::vector<bool>> found_;               // which of those were, by the scan level
    std::vector<std::vector<std::optional<std::vector<bool>>>> screened_;  // by the model's and the scan's level
    std::vector<std::optional<LwcvDescriptorSteps>> modelSteps_;           // by level, of its new keypoints
    std::vector<std::optional<LwcvDescriptorSteps>> scanSteps_;
};

// The SURF features of a scan at every speed level, from one detection: a faster level keeps the strongest
// keypoints of a slower one, so the determinant of the Hessian is computed once however many levels are tried.
// Matched against the pages of one model, it also keeps their nearest keypoints.
class QvScanFeatures {
public:
    // `gray` is the scan at about 100 dpi; its integral image is all that is kept of it.
    explicit QvScanFeatures(const cv::Mat& gray);

    cv::Size size() const { return size_; }

    // None when the scan has too few keypoints at the level.
    const QvPageFeature* at(int level);

    // For each keypoint of the model's page at `level`, its nearest among the scan's at `level`, which has a feature.
    std::vector<LwcvNearest> nearestTo(const QvModelPages& model, std::size_t page, int level);

private:
    void detect();
    int countAt(int level);

    cv::Size size_;
    LwcvIntegralImage image_;
    std::vector<cv::KeyPoint> all_;  // at the slowest level, strongest first; described as far as needed
    cv::Mat descriptors_;
    std::array<std::optional<QvPageFeature>, kSpeedLevelThresholds.size()> levels_;
    const QvModelPages* matchedModel_ = nullptr;
    std::vector<QvNearestByLevel> nearest_;  // by page of that model
    bool detected_ = false;
};

// `keep` limits the point pairs for each page.
QvLevelMatch qvMatchPagesAtLevel(const QvModelPages& modelPages, QvScanFeatures& scan, int level, std::size_t keep);
