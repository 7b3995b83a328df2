// Finds a regular grid of the blocks that a student fills in. Scores stay below 1, and 0.5 is a clear grid.
#pragma once

#include <opencv2/core/mat.hpp>

#include "ocr/grids/blocks_param.h"

// Scores whole grids by the four edges of every block. Suits a single row or column.
bool qvFullFillingBlockFind(QvBlocksParam& blocks, const cv::Mat& gray, const QvBlocksSearchParam& param);

// Fits one axis after the other on profiles. Suits large grids and wide ranges.
bool qvFullFillingBlockFind2(QvBlocksParam& blocks, const cv::Mat& gray, const QvBlocksSearchParam& param);

// The score of the weaker axis, held to 0..1.
double qvBlocksQuality(const QvBlocksParam& blocks);
