// Finds the grid of blocks that an operator has framed with a rectangle, on the print that the rectangle holds.
#pragma once

#include <opencv2/core/mat.hpp>

#include <functional>
#include <initializer_list>

#include "ocr/grids/axis.h"
#include "ocr/grids/blocks_param.h"

using QvGridFind = bool (*)(QvBlocksParam& blocks, const cv::Mat& gray, const QvBlocksSearchParam& param);
using QvDrawnRanges = std::function<QvBlocksSearchParam(const cv::Rect& drawn)>;

// Searches `find` in the ranges that `rangesOf` gives for `drawn`, and makes sure that every line of the grid stands
// on print: where one does not, as when the rectangle reaches well past the blocks or cuts into them, the rectangle is
// drawn again, and of the grids on print the clearest is taken. Where the rectangle also takes in a line of print
// more than the count across one of `countAxes`, the grid is the one of the two that it frames the more evenly, and
// none where it frames them about as evenly. Where one side of the grid leans on a ruled line, as on the frame of the
// options' box, the search is made again with the line wiped out. False when no grid on print is found.
bool qvFindDrawnGrid(QvBlocksParam& grid, const cv::Mat& gray, const cv::Rect& drawn, const QvDrawnRanges& rangesOf,
                     QvGridFind find, std::initializer_list<QvAxis> countAxes);

// Finds `groups` questions or digit positions of `items` blocks each, which the operator has framed with `rect`.
bool qvFindDrawnBlocks(QvBlocksParam& blocks, const cv::Mat& gray, const cv::Rect& rect, QV_BLOCK_ORDER order,
                       int groups, int items);
