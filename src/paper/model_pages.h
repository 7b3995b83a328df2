// What scans are matched against: the features of a model paper's pages, and how matching has fared so far.
#pragma once

#include <opencv2/core/mat.hpp>

#include <vector>

#include "foundation/guarded.h"
#include "paper/page_location.h"

struct QvPageFeature {
    cv::Mat descriptors;  // a row for each keypoint
    std::vector<cv::KeyPoint> keypoints;
};

struct QvMatchHistory {
    int speedLevel = 0;
    int excellentCount = 0;
    int slowDownCount = 0;

    std::vector<QvPageLocation> lastQuickPages;
    QV_PAGE_LAYOUT lastQuickLayout = QV_PAGE_LAYOUT_AUTO;
    bool lastQuickUnlocated = true;
    int lastQuickDpi = 0;
    QV_LOCATE_METHOD lastQuickLocateMethod = QV_LOCATE_BY_MARKS;
    int quickSuccesses = 0;
    int quickFailures = 0;
};

// Workers write the history while other threads copy the paper that holds it, so a copy takes the lock too.
class QvGuardedMatchHistory : public LwGuarded<QvMatchHistory> {
public:
    QvGuardedMatchHistory() = default;
    QvGuardedMatchHistory(const QvGuardedMatchHistory& other) : LwGuarded(other.get()) {}
    QvGuardedMatchHistory& operator=(const QvGuardedMatchHistory& other) {
        set(other.get());
        return *this;
    }
};

struct QvModelPages {
    std::vector<std::vector<QvPageFeature>> surfFeatures;  // by speed level, then by page
    std::vector<QvPageFeature> quickFeatures;              // by page
    std::vector<cv::Mat> pageGrayImgs;
    mutable QvGuardedMatchHistory history;  // all that recognising a sheet changes in its model
};
