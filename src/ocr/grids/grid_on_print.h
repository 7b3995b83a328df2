// Whether the lines of blocks of a found grid stand on printed options, and whether more of them lie beside it.
#pragma once

#include <opencv2/core/mat.hpp>

#include <optional>
#include <vector>

#include "ocr/grids/axis.h"
#include "ocr/grids/blocks_param.h"

// The first or last line of blocks across `axis`: a column of the grid for X, a row for Y.
struct QvGridEnd {
    QvAxis axis = QvAxis::X;
    bool last = false;
};

// The mean edge contrast, in grey levels, of the blocks of each line across `axis`, first to last.
std::vector<double> qvGridLineContrasts(const cv::Mat& gray, const QvBlocksParam& grid, QvAxis axis);

// None when, along each axis of at least three lines, every line shows a fair share of the print that the grid's
// strong lines show. Otherwise the grid has slipped off the options, and this is its weaker outer line along the first
// such axis: the end on which it took in blank paper, or the one that it was pressed away from.
std::optional<QvGridEnd> qvGridEndOffPrint(const cv::Mat& gray, const QvBlocksParam& grid);

// Whether the line of blocks that would come after the grid's last line across `axis`, or before its first, lies
// inside `drawn` and stands on print like the grid's own lines.
bool qvPrintBesideGrid(const cv::Mat& gray, const QvBlocksParam& grid, QvAxis axis, bool last, const cv::Rect& drawn);
