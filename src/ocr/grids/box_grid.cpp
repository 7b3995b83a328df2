#include "ocr/grids/box_grid.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <array>

#include "foundation/check.h"
#include "ocr/grids/axis.h"
#include "ocr/grids/grid_search.h"

namespace {

constexpr std::array kFineLineTaps{0.16F, 0.18F, 0.16F, -0.1F, -0.8F, -0.1F, 0.16F, 0.18F, 0.16F};
constexpr std::array kWideLineTaps{0.13F, 0.13F, 0.13F, 0.11F, -0.1F, -0.8F, -0.1F, 0.11F, 0.13F, 0.13F, 0.13F};
constexpr double kNoScore = -1e9;

cv::Mat1f lineContrast(const cv::Mat& profile, QV_LINE_FILTER mode) {
    using Taps = std::span<const float>;
    const Taps taps = mode == QV_LINE_FILTER_FINE ? Taps(kFineLineTaps) : Taps(kWideLineTaps);
    return cv::max(qvFilterAlong(profile, QvAxis::X, taps, CV_32F), 0);
}

double qvScoreGridLines(const cv::Mat1f& contrast, const QvBlocksSearchAxis& range, int start, int end, int number) {
    const int length = end - start + 1;
    const double pitch = static_cast<double>(length) / number;
    double sum = 0;
    double peak = 0;
    int lines = 0;
    for (; lines <= number; ++lines) {
        const int position = start + cvRound(lines * pitch);
        if (position >= contrast.cols)
            break;
        const double line = contrast(0, position);
        sum += line;
        peak = std::max(peak, line);
    }
    // One heavy line nearby must not carry a whole grid.
    const double mean = lines > 2 ? (sum - peak) / (lines - 1) : sum / lines;
    return mean + range.start.preference(start) + range.end.preference(end) + range.size.preference(length) +
           range.itemSize.preference(pitch) + range.number.preference(number);
}

int rounded(int length, int divisor) {
    return cvRound(static_cast<double>(length) / std::max(divisor, 1));
}

bool qvFindBoxGridAxis(QvBlocksAxis& axis, const cv::Mat& profile, const QvBlocksSearchAxis& param,
                       QV_LINE_FILTER mode) {
    QV_ASSERT(param.number.minVal > 0);
    const cv::Mat1f contrast = lineContrast(profile, mode);
    const int lastStart = std::min(param.start.maxVal, contrast.cols - 1);
    const int lastEnd = std::min(param.end.maxVal, contrast.cols - 1);
    axis.score = kNoScore;
    for (int start = std::max(param.start.minVal, 0); start <= lastStart; ++start) {
        const int shortest = std::max({param.size.minVal, param.end.minVal - start + 1, 1});
        const int longest = std::min(param.size.maxVal, lastEnd - start + 1);
        for (int length = shortest; length <= longest; ++length) {
            const int end = start + length - 1;
            const int fewest = std::max(param.number.minVal, rounded(length, param.itemSize.maxVal));
            const int most = std::min(param.number.maxVal, rounded(length, param.itemSize.minVal));
            for (int number = fewest; number <= most; ++number) {
                const double score = qvScoreGridLines(contrast, param, start, end, number);
                if (score > axis.score)
                    axis = {start, end, rounded(length, number) - 1, number, 1, score};
            }
        }
    }
    return axis.score > kNoScore;
}

// The axis with more cells, or else the shorter one, has the clearer profile and goes first.
bool qvSearchBoxGrid(QvBlocksParam& blocks, const cv::Mat& crop, const QvBlocksSearchParam& param,
                     QV_LINE_FILTER mode) {
    const auto xThenY = [mode](QvBlocksParam& found, const cv::Mat& image, const QvBlocksSearchParam& ranges) {
        return qvFindBoxGridAxis(found.x, qvProfile(image, QvAxis::X), ranges.x, mode) &&
               qvFindBoxGridAxis(found.y, qvProfile(image.colRange(found.x.start, found.x.end + 1), QvAxis::Y),
                                 ranges.y, mode);
    };
    const bool yFirst = param.x.number.val == param.y.number.val ? param.y.size.val < param.x.size.val
                                                                 : param.x.number.val < param.y.number.val;
    return yFirst ? qvSearchTransposed(blocks, crop, param, xThenY) : xThenY(blocks, crop, param);
}

}  // namespace

bool qvFindBoxGrid(QvBlocksParam& blocks, const cv::Mat& gray, const QvBlocksSearchParam& param, QV_LINE_FILTER mode) {
    QV_ASSERT(! gray.empty() && gray.channels() == 1);
    return qvSearchInArea(blocks, gray, param, [mode](auto& found, const cv::Mat& crop, const auto& ranges) {
        return qvSearchBoxGrid(found, crop, ranges, mode);
    });
}
