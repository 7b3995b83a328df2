// Whether a found grid leans on a ruled line, such as the frame of the box that holds the options, rather than on the
// options' own edges, and that line wiped out for a search that looks past it.
#pragma once

#include <opencv2/core/mat.hpp>

#include <optional>

#include "ocr/grids/blocks_param.h"
#include "ocr/grids/grid_on_print.h"

// A line of ink along one outer side of a grid, `first` to `last` across the side's axis.
struct QvRuledSide {
    QvGridEnd end;
    int first = 0;
    int last = 0;
};

// The one outer side of the grid whose edge lies on a line that runs along the whole grid and past both its ends,
// where the opposite side lies on none. None where neither side does, or both do, as in a ruled table of cells.
std::optional<QvRuledSide> qvRuledSideOfGrid(const cv::Mat& gray, const QvBlocksParam& grid);

// Whether the grid's side of `rule` lies within reach of the line.
bool qvGridSideOnRule(const QvBlocksParam& grid, const QvRuledSide& rule);

// `gray` with the line painted over in the paper's shade, wherever it crosses `area`.
cv::Mat qvWithoutRule(const cv::Mat& gray, const QvRuledSide& rule, const cv::Rect& area);
