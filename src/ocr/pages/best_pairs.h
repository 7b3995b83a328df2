// Collects the most convincing of the point pairs that a matcher comes across.
#pragma once

#include <algorithm>
#include <vector>

#include "ocr/pages/page_transform.h"

class QvBestPairs {
public:
    // `doubt` runs from 0, for a certain pair, to 1.
    void add(cv::Point2f src, cv::Point2f dst, double doubt) {
        constexpr double kLeastValue = 0.01;
        pairs_.push_back({src, dst, std::max(1 - doubt, 0.0) + kLeastValue});
    }

    // The best first; among equals, those added first.
    std::vector<QvPointPair> take(std::size_t count) {
        std::ranges::stable_sort(pairs_, std::greater(), &QvPointPair::value);
        pairs_.resize(std::min(count, pairs_.size()));
        return std::move(pairs_);
    }

private:
    std::vector<QvPointPair> pairs_;
};
