#include "ocr/grids/axis_ceilings.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

#include "platform/vector_clones.h"

namespace {

// These two take a fraction of cv::reduce's time on maps this small.
LW_VECTOR_CLONES void columnPeaks(const cv::Mat1f& map, std::vector<float>& peaks) {
    peaks.assign(map[0], map[0] + map.cols);
    float* __restrict peak = peaks.data();
    for (int y = 1; y < map.rows; ++y) {
        const float* row = map[y];
        for (int x = 0; x < map.cols; ++x)
            peak[x] = std::max(peak[x], row[x]);
    }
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

LW_VECTOR_CLONES void rowPeaks(const cv::Mat1f& map, std::vector<float>& peaks) {
    peaks.resize(map.rows);
    const int width = map.cols;
    for (int y = 0; y < map.rows; ++y) {
        const float* row = map[y];
        std::int32_t peak = ordered(std::numeric_limits<float>::lowest());
        for (int x = 0; x < width; ++x)
            peak = std::max(peak, ordered(row[x]));
        peaks[y] = fromOrdered(peak);
    }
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
    if (axis_ == QvAxis::X)
        columnPeaks(map, peaks_);
    else
        rowPeaks(map, peaks_);
    firstCorner_ = firstCorner;
}

// The ceilings of every start are made once, for the spacing's ceiling, and read again for its placements.
std::vector<QvSpacingCeiling> QvAxisCeilings::spacings(int itemSize, int lastEnd) {
    std::vector<QvSpacingCeiling> found;
    ceilings_.clear();
    for (const QvBlockSpacing& spacing : qvBlockSpacings(range_, itemSize, lastEnd)) {
        const std::size_t first = ceilings_.size();
        addCeilingPerStart(spacing);
        const double ceiling =
            *std::max_element(ceilings_.begin() + static_cast<std::ptrdiff_t>(first), ceilings_.end());
        found.push_back({spacing, ceiling, preferenceOf(spacing) + bestPlacePreference_, first});
    }
    return found;
}

void QvAxisCeilings::placementsAbove(double ceiling, const QvSpacingCeiling& spacing,
                                     std::vector<QvPlacement>& found) const {
    found.clear();
    const QvBlockSpacing& starts = spacing.spacing;
    const float* own = ceilings_.data() + spacing.firstStart;
    for (int start = starts.first.start; start <= starts.lastStart; ++start, ++own) {
        const QvBlocksAxis axis = starts.at(start);
        if (*own > ceiling)
            found.push_back(
                {axis, preferenceOf(starts) + range_.start.preference(axis.start) + range_.end.preference(axis.end),
                 *own});
    }
}

double QvAxisCeilings::preferenceOf(const QvBlockSpacing& spacing) const {
    return range_.gap.preference(spacing.first.gap) + range_.size.preference(spacing.first.length());
}

void QvAxisCeilings::addCeilingPerStart(const QvBlockSpacing& spacing) {
    const QvBlocksAxis& first = spacing.first;
    const int starts = spacing.lastStart - first.start + 1;
    const auto preference = static_cast<float>(preferenceOf(spacing));
    const float share = 1 / static_cast<float>(first.number);
    const std::size_t before = ceilings_.size();
    ceilings_.resize(before + starts);
    float* __restrict ceilings = ceilings_.data() + before;
    for (int i = 0; i < starts; ++i)
        ceilings[i] = preference + startPreference_[first.start + i] + endPreference_[first.end + i];
    for (int item = 0; item < first.number; ++item) {
        const float* peak = peaks_.data() + first.itemStart(item) - firstCorner_;
        for (int i = 0; i < starts; ++i)
            ceilings[i] += peak[i] * share;
    }
}
