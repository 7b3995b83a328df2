#include "ocr/pages/fit_pairs.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <numeric>
#include <span>

#include "platform/vector_clones.h"

namespace {

// Each count of differing bits that a pair can have, with the likeness that it gives, so that corners that are not
// kept cost no division.
constexpr int kDescriptorBits = CHAR_BIT * kBriefBytes;
constexpr std::array<double, kDescriptorBits + 1> kLikenessOf = [] {
    std::array<double, kDescriptorBits + 1> likeness{};
    for (int difference = 0; difference <= kDescriptorBits; ++difference)
        likeness[difference] = 1 - static_cast<double>(difference) / kQvFitTooDifferent;
    return likeness;
}();

// Pixels by which a cell left out lies beyond reach at least: far more than the rounding of the distances compared,
// so that no corner within reach is ever left out.
constexpr double kCellSlack = 1.0 / 64;

// The corners near a model corner are noted this many at a time, so their list has room for one block more.
constexpr int kNearbyBlock = 8;

// Cells along one axis, both ends included.
struct CellSpan {
    int first;
    int last;
};

// The cells along one axis that can hold a corner within reach of `at`. The first and the last also hold the corners
// beyond the view's edges, so they are kept even where `at` lies further off than reach.
CellSpan cellsWithin(double at, double reach, int cells) {
    const int first = static_cast<int>(std::floor((at - reach - kCellSlack) / kQvFitCellSide));
    const int last = static_cast<int>(std::floor((at + reach + kCellSlack) / kQvFitCellSide));
    return {std::clamp(first, 0, cells - 1), std::clamp(last, 0, cells - 1)};
}

}  // namespace

bool qvTakesPartInFit(int corner, const std::vector<bool>& distinct, bool distinctOnly) {
    return distinct[corner] || (! distinctOnly && corner % 2 == 0);
}

namespace {

// Of the first `corners` of the model, those that take part, in order; gathered without a branch, since which do is
// as hard to foresee as which pair.
std::vector<int> takingPart(int corners, const std::vector<bool>& distinct, bool distinctOnly) {
    std::vector<int> taking(static_cast<std::size_t>(corners));
    std::size_t count = 0;
    for (int k = 0; k < corners; ++k) {
        taking[count] = k;
        count += qvTakesPartInFit(k, distinct, distinctOnly) ? 1 : 0;
    }
    taking.resize(count);
    return taking;
}

// The view's corners within the cells of `rows` by `columns`, row by row, as indices into `nearby`; returns how
// many. A cell holds a quarter of a corner on average, so a loop over each row's few would mispredict its end about
// once a row: each row is written a block at a time instead, which almost always takes one block, and the next row
// overwrites what lies beyond its end. `nearby` holds a block more than the view has corners.
int cornersWithin(const QvFitView& view, CellSpan rows, CellSpan columns, int* nearby) {
    int count = 0;
    for (int r = rows.first; r <= rows.last; ++r) {
        const int begin = view.starts[r * view.columns + columns.first];
        const int end = view.starts[r * view.columns + columns.last + 1];
        int* out = nearby + count;
        int j = begin;
        do {
            for (int i = 0; i < kNearbyBlock; ++i)
                out[j - begin + i] = j + i;
            j += kNearbyBlock;
        } while (j < end);
        count += end - begin;
    }
    return count;
}

// Of the view's corners at `nearby`, those within reach of `expected` and alike enough to `wanted`, in order, into
// `hits`; returns how many. Each is written where the next hit goes and kept only where it pairs, without a branch:
// about a third of the corners looked at lie within reach, and which is as hard to foresee as a coin. Only its index
// is written, since few pair: a pair is built once it is known to be one.
int pairedAmong(const int* nearby, int count, const QvFitView& view, const QvCornerBits& wanted, cv::Point2d expected,
                double reach, int* hits) {
    int kept = 0;
    for (int n = 0; n < count; ++n) {
        const int j = nearby[n];
        const cv::Point2d apart = cv::Point2d(view.points[j]) - expected;
        hits[kept] = j;
        kept += static_cast<int>(! (apart.dot(apart) > reach * reach) &
                                 (wanted.differenceFrom(view.bits[j]) < kQvFitTooDifferent));
    }
    return kept;
}

// The model corners, as indices into `expected`, by the row of cells where each is expected, stably. A model page's
// corners come thinned at random, and the view's corners near one after the other would each be fetched from far
// out of the cache; row by row, those near one are mostly those near the one before.
std::vector<int> byCellRow(const std::vector<cv::Point2d>& expected, int rows) {
    std::vector<int> starts(static_cast<std::size_t>(rows) + 1, 0);
    std::vector<int> rowOf(expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        rowOf[i] = std::clamp(static_cast<int>(std::floor(expected[i].y / kQvFitCellSide)), 0, rows - 1);
        ++starts[rowOf[i] + 1];
    }
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<int> order(expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        order[starts[rowOf[i]]++] = static_cast<int>(i);
    return order;
}

// Where the hits of one model corner lie among all of them.
struct HitSpan {
    int first;
    int count;
};

}  // namespace

LW_VECTOR_CLONES std::vector<QvFitPair> qvFitCandidatePairs(const QvPageFeature& model,
                                                            const std::vector<bool>& distinct, bool distinctOnly,
                                                            const QvFitView& view, const QvAffine& start,
                                                            double reach) {
    const std::vector<int> taking = takingPart(model.descriptors.rows, distinct, distinctOnly);
    // Gathered in the model's order, in which they lie in memory, before they are looked for in the page's.
    std::vector<cv::Point2d> expected(taking.size());
    std::vector<QvCornerBits> wanted(taking.size());
    for (std::size_t i = 0; i < taking.size(); ++i) {
        expected[i] = qvApply(start, model.keypoints[taking[i]].pt);
        wanted[i] = QvCornerBits(model.descriptors, taking[i]);
    }
    std::vector<int> nearby(view.points.size() + kNearbyBlock);
    std::vector<int> hits;
    std::vector<HitSpan> spans(taking.size());
    int used = 0;
    for (const int i : byCellRow(expected, view.rows)) {
        const int count = cornersWithin(view, cellsWithin(expected[i].y, reach, view.rows),
                                        cellsWithin(expected[i].x, reach, view.columns), nearby.data());
        if (const std::size_t most = static_cast<std::size_t>(used) + count; hits.size() < most)
            hits.resize(std::max(2 * hits.size(), most));
        spans[i] = {used, pairedAmong(nearby.data(), count, view, wanted[i], expected[i], reach, hits.data() + used)};
        used += spans[i].count;
    }
    std::vector<QvFitPair> pairs;
    pairs.reserve(static_cast<std::size_t>(used));
    for (std::size_t i = 0; i < taking.size(); ++i) {
        const int k = taking[i];
        for (const int j : std::span(hits).subspan(spans[i].first, spans[i].count))
            pairs.push_back(
                {model.keypoints[k].pt, view.points[j], kLikenessOf[wanted[i].differenceFrom(view.bits[j])], k});
    }
    return pairs;
}
