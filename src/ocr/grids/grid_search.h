// What the grid searches share: cutting out the searched area, choosing the first axis, listing the grids to try.
#pragma once

#include <opencv2/core/mat.hpp>

#include <algorithm>
#include <functional>
#include <vector>

#include "ocr/grids/blocks_param.h"

using QvGridSearch = std::function<bool(QvBlocksParam& blocks, const cv::Mat& crop, const QvBlocksSearchParam& param)>;

// Runs `search` on the part of the page that the ranges can reach. Ranges and result are in page coordinates.
bool qvSearchInArea(QvBlocksParam& blocks, const cv::Mat& gray, QvBlocksSearchParam param, const QvGridSearch& search);

// Runs `search` with the axes swapped, so that it fits y first.
bool qvSearchTransposed(QvBlocksParam& blocks, const cv::Mat& crop, const QvBlocksSearchParam& param,
                        const QvGridSearch& search);

// One way of spacing filled blocks along an axis, and the starts that the ranges leave it.
struct QvBlockSpacing {
    QvBlocksAxis first;  // the grid at its first start
    int lastStart = 0;

    QvBlocksAxis at(int start) const {
        QvBlocksAxis axis = first;
        axis.start = start;
        axis.end = start + first.length() - 1;
        return axis;
    }
};

// Every spacing of blocks of `itemSize` that ends at or before `lastEnd`, by count and then by length.
std::vector<QvBlockSpacing> qvBlockSpacings(const QvBlocksSearchAxis& range, int itemSize, int lastEnd);

// Squeezes contrasts below 10 smoothly into 0..10, so that products of them keep their order.
template <typename Real>
Real qvPositiveContrast(Real contrast) {
    constexpr Real kKnee = 10;
    constexpr Real kSteepness = 3;
    const Real shortfall = std::max(kKnee - contrast, Real{0});
    return std::max(contrast, kKnee) / (1 + kSteepness * shortfall);
}

// The score, below 1, of a grid whose blocks have that mean contrast.
double qvContrastToScore(double contrast);

// The two searches for filled blocks. They take narrowed ranges in the coordinates of the crop.
bool qvSearchFilledBlockGrid(QvBlocksParam& blocks, const cv::Mat& crop, const QvBlocksSearchParam& param);
bool qvSearchFilledBlockGrid2(QvBlocksParam& blocks, const cv::Mat& crop, const QvBlocksSearchParam& param);
