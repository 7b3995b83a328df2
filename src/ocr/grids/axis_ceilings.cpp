#include "ocr/grids/axis_ceilings.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <limits>

#include "platform/vector_clones.h"

namespace {

// These two take a fraction of cv::reduce's time on maps this small.
LW_VECTOR_CLONES cv::Mat1f columnPeaks(const cv::Mat1f& map) {
    cv::Mat1f peaks = map.row(0).clone();
    float* peak = peaks[0];
    for (int y = 1; y < map.rows; ++y) {
        const float* row = map[y];
        for (int x = 0; x < map.cols; ++x)
            peak[x] = std::max(peak[x], row[x]);
    }
    return peaks;
}

// Goes down all rows at once: along one row, each comparison would have to wait for the last.
LW_VECTOR_CLONES cv::Mat1f rowPeaks(const cv::Mat1f& map) {
    cv::Mat1f peaks(1, map.rows, std::numeric_limits<float>::lowest());
    float* __restrict peak = peaks[0];
    const std::size_t stride = map.step1();
    for (int x = 0; x < map.cols; ++x) {
        const float* column = map[0] + x;
        for (int y = 0; y < map.rows; ++y)
            peak[y] = std::max(peak[y], column[y * stride]);
    }
    return peaks;
}

}  // namespace

QvAxisCeilings::QvAxisCeilings(QvAxis axis, const QvBlocksSearchAxis& range, int imageLength)
    : axis_(axis), range_(range), startPreference_(imageLength), endPreference_(imageLength) {
    for (int i = 0; i < imageLength; ++i) {
        startPreference_[i] = static_cast<float>(range.start.preference(i));
        endPreference_[i] = static_cast<float>(range.end.preference(i));
    }
    bestPlacePreference_ = std::ranges::max(startPreference_) + std::ranges::max(endPreference_);
}

void QvAxisCeilings::setMap(const cv::Mat1f& map) {
    peaks_ = axis_ == QvAxis::X ? columnPeaks(map) : rowPeaks(map);
}

std::vector<QvSpacingCeiling> QvAxisCeilings::spacings(int itemSize) {
    const int lastCorner = static_cast<int>(peaks_.total()) - 1;
    std::vector<QvSpacingCeiling> found;
    for (const QvBlockSpacing& spacing : qvBlockSpacings(range_, itemSize, lastCorner + itemSize - 1))
        found.push_back(
            {spacing, std::ranges::max(ceilingPerStart(spacing)), preferenceOf(spacing) + bestPlacePreference_});
    return found;
}

std::vector<QvPlacement> QvAxisCeilings::placementsAbove(double ceiling, const QvBlockSpacing& spacing) {
    std::vector<QvPlacement> found;
    int start = spacing.first.start;
    for (const float own : ceilingPerStart(spacing)) {
        const QvBlocksAxis axis = spacing.at(start++);
        if (own > ceiling)
            found.push_back(
                {axis, preferenceOf(spacing) + range_.start.preference(axis.start) + range_.end.preference(axis.end)});
    }
    return found;
}

double QvAxisCeilings::preferenceOf(const QvBlockSpacing& spacing) const {
    return range_.gap.preference(spacing.first.gap) + range_.size.preference(spacing.first.length());
}

const std::vector<float>& QvAxisCeilings::ceilingPerStart(const QvBlockSpacing& spacing) {
    const QvBlocksAxis& first = spacing.first;
    const int starts = spacing.lastStart - first.start + 1;
    const auto preference = static_cast<float>(preferenceOf(spacing));
    const float share = 1 / static_cast<float>(first.number);
    ceilings_.resize(starts);
    for (int i = 0; i < starts; ++i)
        ceilings_[i] = preference + startPreference_[first.start + i] + endPreference_[first.end + i];
    for (int item = 0; item < first.number; ++item) {
        const float* peak = peaks_[0] + first.itemStart(item);
        for (int i = 0; i < starts; ++i)
            ceilings_[i] += peak[i] * share;
    }
    return ceilings_;
}
