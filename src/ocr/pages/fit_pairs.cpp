#include "ocr/pages/fit_pairs.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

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

}  // namespace

LW_VECTOR_CLONES std::vector<QvFitPair> qvFitCandidatePairs(const QvPageFeature& model,
                                                            const std::vector<bool>& distinct, bool distinctOnly,
                                                            const QvFitView& view, const QvAffine& start,
                                                            double reach) {
    std::vector<QvFitPair> pairs;
    std::vector<int> nearby(view.points.size() + kNearbyBlock);
    std::size_t kept = 0;
    for (const int k : takingPart(model.descriptors.rows, distinct, distinctOnly)) {
        const QvCornerBits wanted(model.descriptors, k);
        const cv::Point2d expected = qvApply(start, model.keypoints[k].pt);
        const int count = cornersWithin(view, cellsWithin(expected.y, reach, view.rows),
                                        cellsWithin(expected.x, reach, view.columns), nearby.data());
        if (const std::size_t most = kept + static_cast<std::size_t>(count); pairs.size() < most)
            pairs.resize(std::max(2 * pairs.size(), most));
        // Each corner is written where the next pair goes, and kept only where it pairs, without a branch: about a
        // third of the corners looked at lie within reach, and which is as hard to foresee as a coin.
        for (int n = 0; n < count; ++n) {
            const int j = nearby[n];
            const cv::Point2d found = view.points[j];
            const cv::Point2d apart = found - expected;
            const int difference = wanted.differenceFrom(view.bits[j]);
            // Field by field: a whole pair built aside would be copied through a load that straddles two stores.
            QvFitPair& pair = pairs[kept];
            pair.model = model.keypoints[k].pt;
            pair.view = found;
            pair.likeness = kLikenessOf[difference];
            pair.distinct = distinct[k];
            kept += static_cast<std::size_t>(! (apart.dot(apart) > reach * reach) & (difference < kQvFitTooDifferent));
        }
    }
    pairs.resize(kept);
    return pairs;
}
