// The search for filled blocks that sums a map of block scores over whole grids. Its result is that of trying every
// grid; it skips only those that cannot beat the best one so far.
#include <algorithm>
#include <array>
#include <span>
#include <tuple>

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
std::vector<int> cornerOffsets(const cv::Mat1f& map, const QvBlocksAxis& x, const QvBlocksAxis& y) {
    std::vector<int> offsets;
    for (int row = 0; row < y.number; ++row) {
        for (int column = 0; column < x.number; ++column)
            offsets.push_back(y.itemStart(row) * map.cols + x.itemStart(column));
    }
    return offsets;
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

class Search {
public:
    Search(const QvBlocksSearchParam& param, cv::Size crop)
        : x_(QvAxis::X, param.x, crop.width), y_(QvAxis::Y, param.y, crop.height) {}

    void tryBlockSize(const cv::Mat1f& map, cv::Size block) {
        x_.setMap(map);
        y_.setMap(map);
        const std::vector<QvSpacingCeiling> downwards = y_.spacings(block.height);
        for (const QvSpacingCeiling& x : x_.spacings(block.width)) {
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
    void trySpacings(const cv::Mat1f& map, const QvSpacingCeiling& across, const QvSpacingCeiling& down) {
        const int count = across.spacing.first.number * down.spacing.first.number;
        const double toBeat = bestScore_ / count - kRoundingSlack;
        if (across.ceiling + down.bestPreference <= toBeat || down.ceiling + across.bestPreference <= toBeat)
            return;
        const std::vector<int> offsets = cornerOffsets(map, across.spacing.at(0), down.spacing.at(0));
        const std::vector<QvPlacement> ys = y_.placementsAbove(toBeat - across.bestPreference, down.spacing);
        for (const QvPlacement& x : x_.placementsAbove(toBeat - down.bestPreference, across.spacing)) {
            for (const QvPlacement& y : ys) {
                const double contrast = qvSumGridSamples(map[y.axis.start] + x.axis.start, offsets);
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
    const QvBlockEdges edges(crop, {middleOf(param.x.itemSize), middleOf(param.y.itemSize)},
                             {param.x.itemSize.minVal, param.y.itemSize.minVal});
    const bool countIsOpen =
        param.x.number.minVal < param.x.number.maxVal || param.y.number.minVal < param.y.number.maxVal;
    Search search(param, crop.size());
    for (const int width : likeliestFirst(param.x.itemSize)) {
        for (const int height : likeliestFirst(param.y.itemSize)) {
            cv::Mat1f map = edges.scoreMap({width, height});
            if (map.empty())
                continue;
            if (countIsOpen)
                penalizeWeakBlocks(map);
            search.tryBlockSize(map, {width, height});
        }
    }
    return search.result(blocks);
}
