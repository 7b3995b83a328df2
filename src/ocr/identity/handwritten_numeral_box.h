// Reads a student number written by hand into a row or column of printed cells.
#pragma once

#include <opencv2/core/mat.hpp>

#include "paper/paper_info.h"

struct QvBlocksSearchParam;

// Loads "handwritten_numberal.prototxt" and ".model" from the program folder; call it before any recognition starts.
bool qvHandwrittenNumeralBoxInit();

// Appends one cell's digit, " " (empty) or "?" to `info.number` and folds its doubt and probability into `info`.
bool qvHandwrittenCellRead(QvHandwrittenNumberInfo& info, const cv::Mat& cell);

// Finds the cells and reads them. Leaves `info` alone when there is no single row or column of cells.
bool qvHandwrittenNumeralBoxRead(QvHandwrittenNumberInfo& info, const cv::Mat& gray, const QvBlocksSearchParam& param);

// Reads the cells near the place where the model paper has them.
bool qvHandwrittenNumeralBoxDiscern(const QvHandwrittenNumberInfo& model, QvHandwrittenNumberInfo& info,
                                    const cv::Mat& gray);

// Reads `gridNum` cells in a rectangle that the operator drew: a row for direction 1, else a column.
bool qvHandwrittenNumeralBoxDiscernInRect(QvHandwrittenNumberInfo& info, const cv::Mat& gray, const cv::Rect& rect,
                                          int direction, int gridNum);
