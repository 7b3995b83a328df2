// One attempt of the quick matcher: FAST corners with BRIEF descriptors, paired only near where they are expected.
#pragma once

#include <opencv2/core/mat.hpp>

#include <vector>

#include "ocr/pages/scan_views.h"
#include "paper/paper_info.h"
#include "paper/task_state.h"

struct QvQuickMatch {
    QV_TASK_STATE state = QV_TASK_STATE_PAGE_NOT_FOUND;
    cv::RotatedRect position;  // on the scan
    double evaluation = 0;     // also of a match that was refused
};

// False when the page has too few corners.
bool qvQuickMakePageFeature(const cv::Mat& gray, QvPageFeature& feature);

// One feature for each page, or none at all.
bool qvQuickMakeModelFeatures(std::vector<QvPageFeature>& features, const std::vector<cv::Mat>& pageGrays);

// The scan's corners come from the view that the page fit will see it in, as they would lie in a cut-out of the
// predicted page; only where there is no such view is the page cut out and its corners found.
QvQuickMatch qvQuickMatchPage(const QvPageFeature& model, cv::Size modelSize, const cv::RotatedRect& predicted,
                              const cv::Mat& grayImg, QvScanViews& views);
