#include "ocr/grids/grid_search.h"

#include <opencv2/core.hpp>

#include <algorithm>

#include "ocr/grids/rects.h"

namespace {

constexpr int kAreaMargin = 3;  // pixels of paper that an edge filter needs beside the outermost block

void measureFrom(QvBlocksSearchAxis& range, int origin) {
    range.start = range.start.from(-origin);
    range.end = range.end.from(-origin);
}

void shift(QvBlocksAxis& axis, int distance) {
    axis.start += distance;
    axis.end += distance;
}

int blocksFitting(int length, int itemSize, int gap) {
    return cvRound(static_cast<double>(length + gap) / (itemSize + gap));
}

}  // namespace

bool qvSearchInArea(QvBlocksParam& blocks, const cv::Mat& gray, QvBlocksSearchParam param, const QvGridSearch& search) {
    const cv::Rect reach(param.x.start.minVal, param.y.start.minVal, param.x.end.maxVal - param.x.start.minVal,
                         param.y.end.maxVal - param.y.start.minVal);
    const cv::Rect area = qvClipRect(qvGrowRect(reach, kAreaMargin), gray.size());
    measureFrom(param.x, area.x);
    measureFrom(param.y, area.y);
    if (area.empty() || ! search(blocks, gray(area), param))
        return false;
    shift(blocks.x, area.x);
    shift(blocks.y, area.y);
    return true;
}

bool qvSearchTransposed(QvBlocksParam& blocks, const cv::Mat& crop, const QvBlocksSearchParam& param,
                        const QvGridSearch& search) {
    const bool found = search(blocks, crop.t(), {.x = param.y, .y = param.x});
    std::swap(blocks.x, blocks.y);
    return found;
}

std::vector<QvBlockSpacing> qvBlockSpacings(const QvBlocksSearchAxis& range, int itemSize, int lastEnd) {
    const int fewest = std::max(range.number.minVal, blocksFitting(range.size.minVal, itemSize, range.gap.maxVal));
    const int most = std::min(range.number.maxVal, blocksFitting(range.size.maxVal, itemSize, range.gap.minVal));
    std::vector<QvBlockSpacing> spacings;
    for (int number = fewest; number <= most; ++number) {
        const int solid = number * itemSize;
        const int longest = std::min(range.size.maxVal, solid + (number - 1) * range.gap.maxVal);
        for (int length = std::max(range.size.minVal, solid + (number - 1) * range.gap.minVal); length <= longest;
             ++length) {
            const int gap = cvRound(static_cast<double>(length - solid) / std::max(number - 1, 1));
            const int firstStart = std::max(range.start.minVal, range.end.minVal - length + 1);
            const int lastStart = std::min(range.start.maxVal, std::min(range.end.maxVal, lastEnd) - length + 1);
            if (firstStart <= lastStart)
                spacings.push_back({{firstStart, firstStart + length - 1, itemSize, number, gap}, lastStart});
        }
    }
    return spacings;
}

double qvContrastToScore(double contrast) {
    constexpr double kKnee = 40;
    constexpr double kLimit = 50;
    return (contrast > kKnee ? kLimit - (kLimit - kKnee) / (contrast - kKnee + 1) : contrast) / kLimit;
}
