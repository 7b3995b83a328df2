// The search for filled blocks that sums a map of block scores over whole grids. Its result is that of trying every
// grid; it skips only those that cannot beat the best one so far.
#include <algorithm>
#include <array>
#include <span>
#include <tuple>
#include <utility>

#include "ocr/grids/axis_ceilings.h"
#include "ocr/grids/block_edges.h"

namespace {

constexpr double kNoScore = -1e7;
constexpr double kRoundingSlack = 0.01;  // keeps a ceiling, which is summed in floats, above the true score

// Where the count is open, a place that shows no block has to cost something, or the longest grid would always win.
void penalizeWeakBlocks(cv::Mat1f& map) {
    struct Step {
        float below;
        float penalty;
    };
    static constexpr std::array kSteps{Step{15, 4}, Step{10, 7}, Step{5, 15}, Step{2, 30}};
    for (float& score : std::span(map[0], map.total())) {
        float penalty = 0;
        for (const Step& step : kSteps)
            penalty = score < step.below ? step.penalty : penalty;
        score -= penalty;
    }
}

// Of the blocks' corners from the first one's, in elements of the map.
void cornerOffsets(const cv::Mat1f& map, const QvBlocksAxis& x, const QvBlocksAxis& y, std::vector<int>& offsets) {
    offsets.clear();
    for (int row = 0; row < y.number; ++row) {
        for (int column = 0; column < x.number; ++column)
            offsets.push_back(y.itemStart(row) * map.cols + x.itemStart(column));
    }
}

double qvSumGridSamples(const float* firstCorner, const std::vector<int>& offsets) {
    double sum = 0;
    for (const int offset : offsets)
        sum += firstCorner[offset];
    return sum;
}

// Of two grids with one score, the smaller in this order wins.
auto tieOrder(const QvBlocksAxis& x, const QvBlocksAxis& y) {
    return std::tuple(x.size, y.size, x.number, y.number, x.length(), y.length(), x.start, y.start);
}

// A block's score map is smaller than the crop by the block, so the last block that it scores ends one pixel short of
// the crop's end.
int lastBlockEnd(int cropLength) {
    return cropLength - 2;
}

// From the first corner of the first item to the last corner of the last item of every grid of the range, along the
// axis, as a range of corners.
std::pair<int, int> reachableCorners(const QvBlocksSearchAxis& range, int cropLength) {
    int first = cropLength;
    int last = -1;
    for (int itemSize = range.itemSize.minVal; itemSize <= range.itemSize.maxVal; ++itemSize) {
        for (const QvBlockSpacing& spacing : qvBlockSpacings(range, itemSize, lastBlockEnd(cropLength))) {
            first = std::min(first, spacing.first.start);
            last = std::max(last, spacing.at(spacing.lastStart).itemStart(spacing.first.number - 1));
        }
    }
    return {first, last};
}

// The corners that any grid of the ranges can put a block on; the scores of no other corner are read.
cv::Rect reachableCorners(const QvBlocksSearchParam& param, cv::Size crop) {
    const auto [left, right] = reachableCorners(param.x, crop.width);
    const auto [top, bottom] = reachableCorners(param.y, crop.height);
    if (left > right || top > bottom)
        return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

class Search {
public:
    Search(const QvBlocksSearchParam& param, cv::Size crop, cv::Point firstCorner)
        : x_(QvAxis::X, param.x, crop.width),
          y_(QvAxis::Y, param.y, crop.height),
          lastEnd_(lastBlockEnd(crop.width), lastBlockEnd(crop.height)),
          firstCorner_(firstCorner) {}

    // `map` holds the scores of the corners from the first one on.
    void tryBlockSize(const cv::Mat1f& map, cv::Size block) {
        x_.setMap(map, firstCorner_.x);
        y_.setMap(map, firstCorner_.y);
        const std::vector<QvSpacingCeiling> downwards = y_.spacings(block.height, lastEnd_.y);
        for (const QvSpacingCeiling& x : x_.spacings(block.width, lastEnd_.x)) {
            for (const QvSpacingCeiling& y : downwards)
                trySpacings(map, x, y);
        }
    }

    bool result(QvBlocksParam& blocks) const {
        blocks = best_;
        if (bestScore_ <= kNoScore)
            return false;
        blocks.x.score = blocks.y.score = qvContrastToScore(bestScore_ / (best_.x.number * best_.y.number));
        return true;
    }

private:
    // A grid's mean score is at most what either axis allows at its start, with the other axis's preference; one
    // that cannot come within the rounding slack of the best mean so far cannot win, nor tie.
    void trySpacings(const cv::Mat1f& map, const QvSpacingCeiling& across, const QvSpacingCeiling& down) {
        const int count = across.spacing.first.number * down.spacing.first.number;
        const auto toBeat = [&] { return bestScore_ / count - kRoundingSlack; };
        if (across.ceiling + down.bestPreference <= toBeat() || down.ceiling + across.bestPreference <= toBeat())
            return;
        cornerOffsets(map, across.spacing.at(0), down.spacing.at(0), offsets_);
        y_.placementsAbove(toBeat() - across.bestPreference, down, ys_);
        x_.placementsAbove(toBeat() - down.bestPreference, across, xs_);
        for (const QvPlacement& x : xs_) {
            for (const QvPlacement& y : ys_) {
                if (x.ceiling + y.preference <= toBeat() || y.ceiling + x.preference <= toBeat())
                    continue;
                const float* corner = map[y.axis.start - firstCorner_.y] + x.axis.start - firstCorner_.x;
                const double contrast = qvSumGridSamples(corner, offsets_);
                keepIfBest(x.axis, y.axis, contrast + count * (x.preference + y.preference));
            }
        }
    }

    void keepIfBest(const QvBlocksAxis& x, const QvBlocksAxis& y, double score) {
        if (score > bestScore_ || (score == bestScore_ && tieOrder(x, y) < tieOrder(best_.x, best_.y))) {
            bestScore_ = score;
            best_ = {x, y};
        }
    }

    QvAxisCeilings x_;
    QvAxisCeilings y_;
    cv::Point lastEnd_;
    cv::Point firstCorner_;
    // Those of the spacings being tried, kept between them only to save allocations.
    std::vector<int> offsets_;
    std::vector<QvPlacement> xs_;
    std::vector<QvPlacement> ys_;
    QvBlocksParam best_;
    double bestScore_ = kNoScore;
};

int middleOf(const QvSearchRange& range) {
    return (range.minVal + range.maxVal) / 2;
}

// From the middle outwards: the sooner a good grid is met, the more can be skipped.
std::vector<int> likeliestFirst(const QvSearchRange& range) {
    std::vector<int> values;
    for (int value = range.minVal; value <= range.maxVal; ++value)
        values.push_back(value);
    std::ranges::sort(values, {}, [&](int value) { return std::abs(value - middleOf(range)); });
    return values;
}

}  // namespace

bool qvSearchFilledBlockGrid(QvBlocksParam& blocks, const cv::Mat& crop, const QvBlocksSearchParam& param) {
    const cv::Rect corners = reachableCorners(param, crop.size());
    if (corners.empty()) {
        blocks = {};  // as from a search that has no grid to try
        return false;
    }
    QvBlockEdges edges(crop, {middleOf(param.x.itemSize), middleOf(param.y.itemSize)},
                       {param.x.itemSize.minVal, param.y.itemSize.minVal}, corners);
    const bool countIsOpen =
        param.x.number.minVal < param.x.number.maxVal || param.y.number.minVal < param.y.number.maxVal;
    Search search(param, crop.size(), corners.tl());
    const std::vector<int> heights = likeliestFirst(param.y.itemSize);
    cv::Mat1f map;
    for (const int width : likeliestFirst(param.x.itemSize)) {
        for (const int height : heights) {
            edges.scoreMap({width, height}, map);
            if (map.empty())
                continue;
            if (countIsOpen)
                penalizeWeakBlocks(map);
            search.tryBlockSize(map, {width, height});
        }
    }
    return search.result(blocks);
}
