// Whether a found box's sides run along its whole length, as a printed frame's do, or stop where the search has
// stretched the box across the paper between two boxes onto the line of the next one.
#pragma once

#include <opencv2/core/mat.hpp>

#include <optional>

#include "ocr/grids/axis.h"
#include "ocr/grids/blocks_param.h"

// Along `axis`, the longest stretch of the box over which one of its sides across that axis is inked, first and last
// pixel, where that stretch is clearly shorter than the box. None where the sides run along it, and none where
// they show too little of a line to tell, as a faint frame does.
std::optional<cv::Vec2i> qvSidedStretch(const cv::Mat& gray, const QvBlocksParam& box, QvAxis axis);
