// The strips of a homework error-registry form: table rows of ten cells, in which items are marked by hand.
#pragma once

#include <opencv2/core/mat.hpp>

#include <vector>

#include "paper/paper_info.h"

constexpr int kQvErrorGridCells = 10;

// Replaces `strips` by those of all the areas, each area's from top to bottom.
void qvFindErrorGrids(const cv::Mat& gray, const std::vector<cv::Rect>& areas, std::vector<cv::Rect>& strips);
void qvFindErrorGridsInArea(const cv::Mat& gray, std::vector<cv::Rect>& strips);

// Reads the ten cells of the strip at `grid.pos`. A strip too small to read, or off the page, gets ten unsure cells.
void qvErrorGridDiscern(const cv::Mat& gray, QvErrorGridInfo& grid);

// From 0 for a clean cell to 1 for one with a tall stroke.
double qvErrorGridCellScore(const cv::Mat& cell);
