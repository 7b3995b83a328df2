#include "ocr/grids/axis_ceilings.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <bit>
#include <cstdint>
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

// A float's bits as an integer of the same order, for any float but NaN. GCC turns a greatest integer along a row
// into wide vectors, but not a greatest float.
std::int32_t ordered(float value) {
    const auto bits = std::bit_cast<std::int32_t>(value);
    return bits ^ ((bits >> 31) & std::numeric_limits<std::int32_t>::max());
}

float fromOrdered(std::int32_t key) {
    return std::bit_cast<float>(key ^ ((key >> 31) & std::numeric_limits<std::int32_t>::max()));
}

LW_VECTOR_CLONES cv::Mat1f rowPeaks(const cv::Mat1f& map) {
    cv::Mat1f peaks(1, map.rows);
    const int width = map.cols;
    for (int y = 0; y < map.rows; ++y) {
        const float* row = map[y];
        std::int32_t peak = ordered(std::numeric_limits<float>::lowest());
        for (int x = 0; x < width; ++x)
            peak = std::max(peak, ordered(row[x]));
        peaks(y) = fromOrdered(peak);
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

void QvAxisCeilings::setMap(const cv::Mat1f& map, int firstCorner) {
    peaks_ = axis_ == QvAxis::X ? columnPeaks(map) : rowPeaks(map);
    firstCorner_ = firstCorner;
}

std::vector<QvSpacingCeiling> QvAxisCeilings::spacings(int itemSize, int lastEnd) {
    std::vector<QvSpacingCeiling> found;
    for (const QvBlockSpacing& spacing : qvBlockSpacings(range_, itemSize, lastEnd))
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
                {axis, preferenceOf(spacing) + range_.start.preference(axis.start) + range_.end.preference(axis.end),
                 own});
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
        const float* peak = peaks_[0] + first.itemStart(item) - firstCorner_;
        for (int i = 0; i < starts; ++i)
            ceilings_[i] += peak[i] * share;
    }
    return ceilings_;
}
