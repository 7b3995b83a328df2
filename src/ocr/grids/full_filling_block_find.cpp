#include "ocr/grids/full_filling_block_find.h"

#include <algorithm>

#include "foundation/check.h"
#include "ocr/grids/grid_search.h"
#include "ocr/grids/rects.h"

namespace {

bool narrowToImage(QvBlocksSearchAxis& axis, QvBlocksSearchAxis range, int imageLength) {
    range.end.maxVal = std::min(range.end.maxVal, imageLength - 1);
    // A model paper may pile its items on each other, but a grid has to advance.
    return qvNormalizeBlocksSearchAxis(axis, range) && axis.itemSize.minVal + axis.gap.minVal > 0;
}

bool findFilledGrid(QvBlocksParam& blocks, const cv::Mat& gray, const QvBlocksSearchParam& param,
                    const QvGridSearch& search) {
    QV_ASSERT(! gray.empty() && gray.channels() == 1);
    QvBlocksSearchParam narrowed;
    return narrowToImage(narrowed.x, param.x, gray.cols) && narrowToImage(narrowed.y, param.y, gray.rows) &&
           qvSearchInArea(blocks, gray, narrowed, search);
}

}  // namespace

bool qvFullFillingBlockFind(QvBlocksParam& blocks, const cv::Mat& gray, const QvBlocksSearchParam& param) {
    return findFilledGrid(blocks, gray, param, qvSearchFilledBlockGrid);
}

bool qvFullFillingBlockFind2(QvBlocksParam& blocks, const cv::Mat& gray, const QvBlocksSearchParam& param) {
    return findFilledGrid(blocks, gray, param, qvSearchFilledBlockGrid2);
}

double qvBlocksQuality(const QvBlocksParam& blocks) {
    return std::clamp(std::min(blocks.x.score, blocks.y.score), 0.0, 1.0);
}
