// Locates the pages of any printed sheet by matching SURF features against its model paper.
#pragma once

#include <opencv2/core/mat.hpp>

#include <atomic>
#include <memory>
#include <vector>

#include "paper/discern_params.h"
#include "paper/paper_info.h"
#include "paper/task_state.h"

// The operator's preference from 0 (thorough) to 4 (fast); other values count as the nearest of these.
extern std::atomic<int> qvMatcherSpeed;

// Whether a page has enough features to serve as a model page.
bool qvPageMatcherCheckModelPage(const cv::Mat& pageImg);

// Builds all that both matchers need from one or two pages at 100 dpi, front first. False when a page
// has too few features at every speed level.
bool qvPageMatcherMakeModelPages(QvModelPages& modelPages, const std::vector<cv::Mat>& pageImgs);

class QvScanFeatures;

// What the matcher makes of one scan for one model: the features of its grey at the model's scale. The first search
// makes it; a second of the same scan for the same model finds in it what it would have found alone, at the cost of
// the page transforms alone.
struct QvMatcherScan {
    QvMatcherScan();
    QvMatcherScan(const QvMatcherScan&) = delete;
    QvMatcherScan& operator=(const QvMatcherScan&) = delete;
    ~QvMatcherScan();

    bool made = false;
    QV_PAGE_LAYOUT layout = QV_PAGE_LAYOUT_AUTO;
    double scale = 0;                          // from the scan as given to the grey that the features are of
    std::unique_ptr<QvScanFeatures> features;  // none where no page of the scan is within reach
    int foundAt = -1;                          // the speed level of the last search's pages; -1 where it found none
    // Where the last search went through every level and none found every page: the front pages that a level did
    // find before the first that it did not, on the scan as given, of the level that found the most of them and those
    // the clearest, whichever level it began at. Empty where no level found a page, or the search found them all.
    std::vector<cv::RotatedRect> foundInPart;
};

// Starts at the speed level that has been working for this model, which `startedAt` receives, and adapts that level.
QV_TASK_STATE qvFindPagesForMatcher(QvPaperInfo& paper, const cv::Mat& img, const QvDiscernParams& params,
                                    const QvPaperInfo& model, QvMatcherScan& scan, int* startedAt = nullptr);

// The speed level that a model's search starts at before any scan has moved it.
int qvFirstSpeedLevel(const QvModelPages& model);

// Starts at `startLevel` and leaves the model's speed as it is: the search that a model would make that had read no
// other scan, where it starts at its first level.
QV_TASK_STATE qvFindPagesForMatcherFrom(QvPaperInfo& paper, const cv::Mat& img, const QvDiscernParams& params,
                                        const QvPaperInfo& model, int startLevel, QvMatcherScan& scan);

// The same at `level` alone.
QV_TASK_STATE qvFindPagesForMatcherAt(QvPaperInfo& paper, const cv::Mat& img, const QvDiscernParams& params,
                                      const QvPaperInfo& model, int level, QvMatcherScan& scan);

// Writes one or two page rectangles on a scan into the paper, with the layout and the resolution they imply.
void qvPageMatcherSetPagePos(QvPaperInfo& paper, cv::Size imgSize, const std::vector<cv::RotatedRect>& pagePos,
                             const std::vector<cv::Mat>& referencePages);
