#include "ocr/grids/block_edges.h"

#include <emmintrin.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <tuple>
#include <vector>

#include "foundation/check.h"
#include "imaging/image_helpers.h"
#include "imaging/window_sums.h"
#include "ocr/grids/axis.h"
#include "ocr/grids/grid_search.h"
#include "platform/vector_clones.h"

namespace {

constexpr std::array kStepTaps{-2, -3, -5, 5, 3, 2};
constexpr int kStepTapsScale = 10;
constexpr float kDarkBonus = 10.0F / 255;  // at most 10 grey levels, for a far edge that is dark all along
constexpr int kPeakReach = 4;              // pixels

// A filled block must not outweigh several empty ones.
float damped(float contrast) {
    constexpr float kKnee = 64;
    constexpr float kSlope = 0.25F;
    return std::min(contrast, kKnee + (contrast - kKnee) * kSlope);
}

// The step's taps lie from this many pixels before the edge to one fewer after it.
constexpr int kTapsBefore = kStepTaps.size() / 2;
constexpr int kTapsAfter = kStepTaps.size() - 1 - kTapsBefore;

// For each place from `before` ahead of a line of `length` to `after` past its end, the place on the line that
// OpenCV's default border mirrors it to.
std::vector<int> mirroredIndices(int length, int before, int after) {
    std::vector<int> indices;
    for (int i = -before; i < length + after; ++i)
        indices.push_back(i >= 0 && i < length ? i : cv::borderInterpolate(i, length, cv::BORDER_REFLECT_101));
    return indices;
}

// The crop as the step filter along `axis` and the window across it see it. The filter sees the page around the
// crop, `before` and `after` pixels of it; the window, `reach` pixels to each side, sees the crop mirrored at its edge.
// Only `part` of the padded crop, in its coordinates, is made.
cv::Mat1b paddedForSteps(const cv::Mat& crop, QvAxis axis, int before, int after, int reach, const cv::Rect& part) {
    const LwcvWidenedPart widened = lwcvWidenedPart(crop, qvAlong(axis, before, 0), qvAlong(axis, after, 0));
    const cv::Size ahead = widened.before + qvAlong(axis, 0, reach);
    const cv::Size behind = widened.after + qvAlong(axis, 0, reach);
    const cv::Mat& source = widened.view;
    const std::vector<int> rows = mirroredIndices(source.rows, ahead.height, behind.height);
    const std::vector<int> columns = mirroredIndices(source.cols, ahead.width, behind.width);
    QV_ASSERT(part.x >= 0 && part.y >= 0 && part.br().x <= static_cast<int>(columns.size()) &&
              part.br().y <= static_cast<int>(rows.size()));
    // Columns from `inside` to `beyond` of the part lie on the source.
    const int inside = std::clamp(ahead.width - part.x, 0, part.width);
    const int beyond = std::clamp(ahead.width + source.cols - part.x, inside, part.width);
    const int* mirrored = columns.data() + part.x;
    cv::Mat1b padded(part.size());
    for (int y = 0; y < part.height; ++y) {
        const uchar* line = source.ptr(rows[part.y + y]);
        uchar* __restrict row = padded[y];
        for (int x = 0; x < inside; ++x)
            row[x] = line[mirrored[x]];
        std::copy_n(line + part.x + inside - ahead.width, beyond - inside, row + inside);
        for (int x = beyond; x < part.width; ++x)
            row[x] = line[mirrored[x]];
    }
    return padded;
}

// Ones where the grey is at most `level`. cv::threshold compares grey levels with the whole part of its threshold,
// so a mean's mask holds the levels up to its floor.
LW_VECTOR_CLONES cv::Mat1b darkAtMost(const cv::Mat1b& gray, int level) {
    const auto lightestDark = static_cast<uchar>(level);
    const int width = gray.cols;
    cv::Mat1b dark(gray.size());
    for (int y = 0; y < gray.rows; ++y) {
        const uchar* source = gray[y];
        uchar* __restrict row = dark[y];
        for (int x = 0; x < width; ++x)
            row[x] = source[x] <= lightestDark ? 1 : 0;
    }
    return dark;
}

// The lightest level that counts as dark: the floor of the mean as cv::mean gives it, the exact sum times the
// reciprocal of the count. The levels are summed sixteen at a time, into two whole-number lanes.
int darkLevel(const cv::Mat& gray) {
    constexpr int kLevelsAStep = sizeof(__m128i);
    __m128i lanes = _mm_setzero_si128();
    std::uint64_t sum = 0;
    for (int y = 0; y < gray.rows; ++y) {
        const uchar* row = gray.ptr(y);
        int x = 0;
        for (; x + kLevelsAStep <= gray.cols; x += kLevelsAStep) {
            const __m128i levels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            lanes = _mm_add_epi64(lanes, _mm_sad_epu8(levels, _mm_setzero_si128()));
        }
        sum = std::accumulate(row + x, row + gray.cols, sum);
    }
    sum += static_cast<std::uint64_t>(_mm_cvtsi128_si64(lanes)) +
           static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(lanes, lanes)));
    return cvFloor(static_cast<double>(sum) * (1.0 / static_cast<double>(gray.total())));
}

// The dark share of a window with `darkPixels` in it, each worth `perPixel` of the window, as lwcvBlur rounds it;
// times the bonus that it earns an ending.
float darkBonus(int darkPixels, float perPixel) {
    const float mean = static_cast<float>(darkPixels * UCHAR_MAX) * perPixel;
    const auto share = static_cast<uchar>(mean + 0.5F);  // NOLINT(*-incorrect-roundings)
    return static_cast<float>(share) * kDarkBonus;
}

// Lets an edge also count, ever less, from a few pixels inside the block: the strongest of the contrasts at up to
// kPeakReach - 1 pixels `outwards`, each divided by one more than its distance. `contrast` holds kPeakReach - 1
// more places beyond each end of `axis`: the contrasts there, or zeros beyond the crop, which never win, since every
// contrast is positive. Returns the fourth root.
LW_VECTOR_CLONES cv::Mat1f qvDirectionalPeak(const cv::Mat1f& contrast, QvAxis axis, int outwards) {
    const cv::Size margin = qvAlong(axis, kPeakReach - 1, 0);
    cv::Mat1f peak(contrast.size() - margin * 2);
    const std::ptrdiff_t step = outwards * (axis == QvAxis::X ? 1 : static_cast<std::ptrdiff_t>(contrast.step1()));
    std::array<float, kPeakReach> fades{};
    for (int distance = 0; distance < kPeakReach; ++distance)
        fades[distance] = 1 / static_cast<float>(distance + 1);
    for (int y = 0; y < peak.rows; ++y) {
        const float* own = &contrast(y + margin.height, margin.width);
        float* __restrict row = peak[y];
        for (int x = 0; x < peak.cols; ++x) {
            float strongest = own[x];
            for (int distance = 1; distance < kPeakReach; ++distance)
                strongest = std::max(strongest, own[x + distance * step] * fades[distance]);
            row[x] = std::sqrt(std::sqrt(damped(strongest)));
        }
    }
    return peak;
}

// Room for a map of `size` with kPeakReach - 1 zeros beyond each of its ends along `axis`.
cv::Mat1f withPeakMargins(cv::Size size, QvAxis axis) {
    constexpr int kMargin = kPeakReach - 1;
    cv::Mat1f padded(size + qvAlong(axis, 2 * kMargin, 0));
    const int width = padded.cols;
    for (int y = 0; y < padded.rows; ++y) {
        float* row = padded[y];
        if (axis == QvAxis::X) {
            std::fill_n(row, kMargin, 0.0F);
            std::fill_n(row + width - kMargin, kMargin, 0.0F);
        } else if (y < kMargin || y >= padded.rows - kMargin) {
            std::fill_n(row, width, 0.0F);
        }
    }
    return padded;
}

// Where the maps along `axis` are read by blocks of at least `smallest` with corners from `first` on: where they begin
// and where they end along the axis, halfway across them. Both are as large as the score map of the smallest block
// from its place `first` on.
struct EdgePlaces {
    cv::Rect beginnings;
    cv::Rect endings;
};

EdgePlaces edgePlaces(cv::Size crop, QvAxis axis, cv::Size smallest, cv::Point first) {
    const bool alongX = axis == QvAxis::X;
    const int along = alongX ? smallest.width : smallest.height;
    const int across = alongX ? smallest.height : smallest.width;
    const cv::Size size = crop - smallest - cv::Size(first);
    return {{first + cv::Point(qvAlong(axis, 0, across / 2)), size},
            {first + cv::Point(qvAlong(axis, along, across / 2)), size}};
}

// The lines that the places cross, along the whole crop: beyond the crop's ends, and there alone, the peaks see no
// contrast.
cv::Rect bandOf(const EdgePlaces& places, cv::Size crop, QvAxis axis) {
    const cv::Rect lines = places.beginnings | places.endings;
    return axis == QvAxis::X ? cv::Rect(0, lines.y, crop.width, lines.height)
                             : cv::Rect(lines.x, 0, lines.width, crop.height);
}

// The part of a map with peak margins that holds `place` of the band, and its margins.
cv::Mat1f withMargins(const cv::Mat1f& map, QvAxis axis, const cv::Rect& place, const cv::Rect& band) {
    return map(cv::Rect(place.tl() - band.tl(), place.size() + qvAlong(axis, 2 * (kPeakReach - 1), 0)));
}

// What the peaks at `place` see, in the coordinates of the band: the place and kPeakReach - 1 more along the axis to
// each side, as far as the band goes: beyond it the margins hold zeros.
cv::Rect seenByPeaks(const cv::Rect& place, const cv::Rect& band, QvAxis axis) {
    const cv::Size margin = qvAlong(axis, kPeakReach - 1, 0);
    return cv::Rect(place.tl() - band.tl() - cv::Point(margin), place.size() + margin * 2) & cv::Rect({}, band.size());
}

// How much a line darkens at each of `length` places, which is the contrast of a block beginning there, from window
// sums `tapStride` apart.
void stepsAlong(const int* sum, std::size_t tapStride, float scale, int length, float* __restrict steps) {
    for (int x = 0; x < length; ++x) {
        int brightening = 0;
        for (std::size_t k = 0; k < kStepTaps.size(); ++k)
            brightening += kStepTaps[k] * sum[x + k * tapStride];
        steps[x] = static_cast<float>(brightening) * -scale;
    }
}

// The edges at which blocks begin and end along `axis`, at `places`. Averaging comes before the step filter, in
// whole numbers. Each place depends only on its own line across the axis, so the band of lines that the places cross
// is all that is filtered.
LW_VECTOR_CLONES std::pair<cv::Mat1f, cv::Mat1f> edgesAlong(const cv::Mat& gray, int darkLevel, QvAxis axis,
                                                            int edgeLength, const EdgePlaces& places) {
    const cv::Size window = qvAlong(axis, 1, edgeLength | 1);
    const int reach = window.area() / 2;
    const cv::Rect band = bandOf(places, gray.size(), axis);
    const cv::Size lines = band.size() + qvAlong(axis, 0, 2 * reach);
    // The padding shifts the crop by kTapsBefore along the axis and by `reach` across it, so that the band's first
    // sum starts where the band does.
    const cv::Rect lineBand(band.tl(), lines + qvAlong(axis, kTapsBefore + kTapsAfter, 0));
    const cv::Mat1b padded = paddedForSteps(gray, axis, kTapsBefore, kTapsAfter, reach, lineBand);
    const cv::Mat1i sums = lwcvWindowSums(padded, window);
    // Only the contrasts that a peak sees are made: the rest of the two maps is never read.
    const cv::Rect seenBegins = seenByPeaks(places.beginnings, band, axis);
    const cv::Rect seenEnds = seenByPeaks(places.endings, band, axis);
    // The dark share is of the crop alone, mirrored across the axis at its edge, where endings are seen.
    const cv::Rect crop(cv::Point(qvAlong(axis, kTapsBefore, 0)) + seenEnds.tl(),
                        seenEnds.size() + qvAlong(axis, 0, 2 * reach));
    const cv::Mat1i darkSums = lwcvWindowSums(darkAtMost(padded(crop), darkLevel), window);
    const std::size_t tapStride = axis == QvAxis::X ? 1 : sums.step1();
    const float scale = 1 / static_cast<float>(kStepTapsScale * window.area());
    const float perPixel = 1 / static_cast<float>(window.area());
    cv::Mat1f beginning = withPeakMargins(band.size(), axis);
    cv::Mat1f ending = withPeakMargins(band.size(), axis);
    const cv::Point inside(qvAlong(axis, kPeakReach - 1, 0));
    std::vector<float> store(band.width);
    float* __restrict steps = store.data();
    for (int y = 0; y < band.height; ++y) {
        stepsAlong(sums[y], tapStride, scale, band.width, steps);
        if (y >= seenBegins.y && y < seenBegins.br().y) {
            float* __restrict begins = &beginning(y + inside.y, inside.x);
            for (int x = seenBegins.x; x < seenBegins.br().x; ++x)
                begins[x] = qvPositiveContrast(steps[x]);
        }
        if (y >= seenEnds.y && y < seenEnds.br().y) {
            float* __restrict ends = &ending(y + inside.y, inside.x + seenEnds.x);
            const int* dark = darkSums[y - seenEnds.y];
            const float* step = steps + seenEnds.x;
            for (int x = 0; x < seenEnds.width; ++x)
                ends[x] = qvPositiveContrast(darkBonus(dark[x], perPixel) - step[x]);
        }
    }
    return {qvDirectionalPeak(withMargins(beginning, axis, places.beginnings, band), axis, -1),
            qvDirectionalPeak(withMargins(ending, axis, places.endings, band), axis, 1)};
}

struct EdgeMaps {
    const cv::Mat1f& left;
    const cv::Mat1f& right;
    const cv::Mat1f& top;
    const cv::Mat1f& bottom;
    cv::Size smallest;  // the block whose score map the edge maps begin at
    cv::Point first;    // the place of that map that they begin at
};

// The product of the four edges of a block at `count` top-left corners of row `y` of its score map from column
// `first` on.
void edgeProducts(const EdgeMaps& edges, cv::Size block, int y, int first, int count, float* __restrict products) {
    const cv::Size beyond = block - edges.smallest;
    const cv::Size halfway = block / 2 - edges.smallest / 2;
    const int row = y - edges.first.y;
    const int column = first - edges.first.x;
    const float* left = edges.left[row + halfway.height] + column;
    const float* right = edges.right[row + halfway.height] + beyond.width + column;
    const float* top = edges.top[row] + halfway.width + column;
    const float* bottom = edges.bottom[row + beyond.height] + halfway.width + column;
    for (int x = 0; x < count; ++x)
        products[x] = left[x] * top[x] * right[x] * bottom[x];
}

// The edge products of a block averaged over 3 x 3 corners, as cv::blur averages them over the whole score map, at
// the corners of `area` alone; cv::blur's set-up takes far longer than the work on maps this small. Products are made
// only where the area's averages read them, mirrored at the edge of the whole map, not of the area. Each row of them
// is made once, just before the first average that needs it, and kept in `room` for the next two.
LW_VECTOR_CLONES void averageEdgeProducts(const EdgeMaps& edges, cv::Size block, const cv::Rect& area,
                                          std::vector<float>& room, cv::Mat1f& average) {
    const cv::Size size = edges.left.size() + cv::Size(edges.first) - (block - edges.smallest);
    const auto mirrored = [](int index, int length) {
        return cv::borderInterpolate(index, length, cv::BORDER_REFLECT_101);
    };
    const int lastRow = size.height - 1;
    const int firstAbove = mirrored(-1, size.height);
    const int lastBelow = mirrored(size.height, size.height);
    // Column x of the whole map is column x - area.x + 1 of the sums down three rows.
    const int firstBefore = mirrored(-1, size.width) - area.x + 1;
    const int lastAfter = mirrored(size.width, size.width) - area.x + 1;
    const int firstProduct = std::max(area.x - 1, 0);
    const int products = std::min(area.br().x + 1, size.width) - firstProduct;
    const int sumsBefore = firstProduct - area.x + 1;
    constexpr int kKeptRows = 3;
    room.resize(static_cast<std::size_t>(kKeptRows * products + area.width + 2));
    const auto productsOf = [&](int y) { return room.data() + static_cast<std::ptrdiff_t>(y % kKeptRows) * products; };
    average.create(area.size());
    float* __restrict columns = room.data() + static_cast<std::ptrdiff_t>(kKeptRows) * products;
    const int firstRow = std::max(area.y - 1, 0);
    for (int y = firstRow; y <= area.y; ++y)
        edgeProducts(edges, block, y, firstProduct, products, productsOf(y));
    for (int y = area.y; y < area.br().y; ++y) {
        if (y < lastRow)
            edgeProducts(edges, block, y + 1, firstProduct, products, productsOf(y + 1));
        const float* above = productsOf(y == 0 ? firstAbove : y - 1);
        const float* level = productsOf(y);
        const float* below = productsOf(y == lastRow ? lastBelow : y + 1);
        for (int x = 0; x < products; ++x)
            columns[x + sumsBefore] = above[x] + level[x] + below[x];
        if (area.x == 0)
            columns[0] = columns[firstBefore];
        if (area.br().x == size.width)
            columns[area.width + 1] = columns[lastAfter];
        float* __restrict row = average[y - area.y];
        for (int x = 0; x < area.width; ++x)
            row[x] = (columns[x] + columns[x + 1] + columns[x + 2]) * (1.0F / (3 * 3));
    }
}

}  // namespace

QvBlockEdges::QvBlockEdges(const cv::Mat& gray, cv::Size typicalBlock, cv::Size smallestBlock)
    : QvBlockEdges(gray, typicalBlock, smallestBlock, cv::Rect({}, gray.size())) {}

QvBlockEdges::QvBlockEdges(const cv::Mat& gray, cv::Size typicalBlock, cv::Size smallestBlock, const cv::Rect& corners)
    : smallest_(smallestBlock), corners_(corners), first_(std::max(corners.x - 1, 0), std::max(corners.y - 1, 0)) {
    QV_ASSERT(! gray.empty() && gray.type() == CV_8UC1);
    QV_ASSERT(smallestBlock.width >= 0 && smallestBlock.height >= 0);
    QV_ASSERT(corners.x >= 0 && corners.y >= 0);
    if ((gray.size() - smallestBlock - cv::Size(first_)).empty())
        return;
    const int level = darkLevel(gray);
    std::tie(left_, right_) = edgesAlong(gray, level, QvAxis::X, typicalBlock.height,
                                         edgePlaces(gray.size(), QvAxis::X, smallestBlock, first_));
    std::tie(top_, bottom_) = edgesAlong(gray, level, QvAxis::Y, typicalBlock.width,
                                         edgePlaces(gray.size(), QvAxis::Y, smallestBlock, first_));
}

cv::Mat1f QvBlockEdges::scoreMap(cv::Size block) const {
    cv::Mat1f map;
    std::vector<float> room;
    makeScoreMap(block, room, map);
    return map;
}

void QvBlockEdges::scoreMap(cv::Size block, cv::Mat1f& map) {
    makeScoreMap(block, productRows_, map);
}

void QvBlockEdges::makeScoreMap(cv::Size block, std::vector<float>& room, cv::Mat1f& map) const {
    const cv::Size beyond = block - smallest_;
    QV_ASSERT(beyond.width >= 0 && beyond.height >= 0);
    const cv::Size places = left_.size() + cv::Size(first_) - beyond;
    const cv::Rect area = corners_ & cv::Rect({}, places);
    if (left_.empty() || places.width <= 0 || places.height <= 0 || area.empty()) {
        map.release();
        return;
    }
    averageEdgeProducts({left_, right_, top_, bottom_, smallest_, first_}, block, area, room, map);
}
