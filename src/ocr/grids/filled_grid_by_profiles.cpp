// The search for filled blocks that fits x on the column profile, then y on the row profile, preferring the rows
// in which the columns found really show.
#include <opencv2/core.hpp>

#include <algorithm>
#include <array>

#include "ocr/grids/axis.h"
#include "ocr/grids/grid_search.h"

namespace {

constexpr int kMinItemSize = 2;  // pixels; the run filter has no shape for less
constexpr double kNoScore = -1e7;

// A matched filter for dark runs of `itemSize` pixels along every row, answering at their middles.
cv::Mat1f qvFilledRunResponse(const cv::Mat& image, int itemSize) {
    constexpr int kFlank = 4;
    constexpr float kRunWeight = 0.7F;
    constexpr std::array kEdgeEmphasis{0.1F, 0.2F, -0.2F, -0.1F};  // from the flank into the run
    std::vector<float> taps(itemSize + 2 * kFlank, kRunWeight / (2 * kFlank));
    std::fill_n(taps.begin() + kFlank, itemSize, -kRunWeight / static_cast<float>(itemSize));
    // The leading edge first: for a run of 2 the two edges share taps, and floats do not add in any order alike.
    const std::size_t first = kFlank - kEdgeEmphasis.size() / 2;
    for (std::size_t i = 0; i < kEdgeEmphasis.size(); ++i)
        taps[first + i] += kEdgeEmphasis[i];
    for (std::size_t i = 0; i < kEdgeEmphasis.size(); ++i)
        taps[itemSize + first + i] -= kEdgeEmphasis[i];
    return qvFilterAlong(image, QvAxis::X, taps, CV_32F);
}

double sumAtRuns(const float* response, const QvBlocksAxis& runs) {
    double sum = 0;
    for (int i = 0; i < runs.number; ++i)
        sum += response[runs.itemStart(i) + runs.size / 2];
    return sum;
}

double qvScoreFilledRun(double contrast, const QvBlocksSearchAxis& range, const QvBlocksAxis& runs) {
    const double preference = range.gap.preference(runs.gap) + range.number.preference(runs.number) +
                              range.size.preference(runs.length()) + range.start.preference(runs.start) +
                              range.end.preference(runs.end);
    return qvPositiveContrast(contrast + runs.number * preference);
}

// How strongly the columns found show in any band of rows.
class ColumnStrength {
public:
    ColumnStrength(const cv::Mat& crop, const QvBlocksSearchAxis& range, const QvBlocksAxis& columns)
        : range_(range), columns_(columns), rowContrast_(contrastPerRow(crop, columns)) {}

    double operator()(const QvBlocksAxis& rows) const {
        return qvScoreFilledRun(rowContrast_.mean(rows.start, rows.length()), range_, columns_);
    }

private:
    static cv::Mat contrastPerRow(const cv::Mat& crop, const QvBlocksAxis& columns) {
        const cv::Mat1f response = qvFilledRunResponse(crop, columns.size);
        cv::Mat1d contrast(1, crop.rows);
        for (int y = 0; y < crop.rows; ++y)
            contrast(y) = sumAtRuns(response[y], columns);
        return contrast;
    }

    QvBlocksSearchAxis range_;
    QvBlocksAxis columns_;
    QvRunningSum rowContrast_;
};

// `weight` helps to choose the axis but is no part of its score.
template <typename Weight>
bool qvSearchFilledAxis(QvBlocksAxis& axis, const cv::Mat& profile, const QvBlocksSearchAxis& range,
                        const Weight& weight) {
    if (range.itemSize.minVal < kMinItemSize)
        return false;
    double best = kNoScore;
    for (int itemSize = range.itemSize.minVal; itemSize <= range.itemSize.maxVal; ++itemSize) {
        const cv::Mat1f response = qvFilledRunResponse(profile, itemSize);
        for (const QvBlockSpacing& spacing : qvBlockSpacings(range, itemSize, profile.cols - 1)) {
            for (int start = spacing.first.start; start <= spacing.lastStart; ++start) {
                QvBlocksAxis runs = spacing.at(start);
                runs.score = qvScoreFilledRun(sumAtRuns(response[0], runs), range, runs);
                if (const double weighted = weight(runs) * runs.score; weighted > best) {
                    best = weighted;
                    axis = runs;
                }
            }
        }
    }
    return best > kNoScore;
}

bool searchXThenY(QvBlocksParam& blocks, const cv::Mat& crop, const QvBlocksSearchParam& param) {
    const auto evenly = [](const QvBlocksAxis&) { return 1.0; };
    if (! qvSearchFilledAxis(blocks.x, qvProfile(crop, QvAxis::X), param.x, evenly))
        return false;
    const ColumnStrength strength(crop, param.x, blocks.x);
    if (! qvSearchFilledAxis(blocks.y, qvProfile(crop, QvAxis::Y), param.y, strength))
        return false;
    blocks.x.score = qvContrastToScore(strength(blocks.y) / blocks.x.number);
    blocks.y.score = qvContrastToScore(blocks.y.score / blocks.y.number);
    return true;
}

}  // namespace

bool qvSearchFilledBlockGrid2(QvBlocksParam& blocks, const cv::Mat& crop, const QvBlocksSearchParam& param) {
    // The axis with more blocks has the clearer profile.
    const bool yFirst = param.x.number.minVal + param.x.number.maxVal < param.y.number.minVal + param.y.number.maxVal;
    return yFirst ? qvSearchTransposed(blocks, crop, param, searchXThenY) : searchXThenY(blocks, crop, param);
}
