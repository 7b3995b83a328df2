// Finds a regular grid of printed cells, or a single box, by the lines between and around the cells.
#pragma once

#include <opencv2/core/mat.hpp>

#include "ocr/grids/blocks_param.h"

enum QV_LINE_FILTER {
    QV_LINE_FILTER_FINE = 1,
    QV_LINE_FILTER_WIDE = 4,
};

// Cell j of an axis found begins with its line, at start + round(j * length / number). An axis's score is the mean
// contrast of its lines in grey levels, less the preferences. The gap ranges are not read.
bool qvFindBoxGrid(QvBlocksParam& blocks, const cv::Mat& gray, const QvBlocksSearchParam& param, QV_LINE_FILTER mode);
