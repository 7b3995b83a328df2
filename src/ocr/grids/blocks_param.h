// How a reader describes the regular grid it expects, and the grid that a search found. All values are pixels.
#pragma once

#include <opencv2/core/types.hpp>

#include <cstdlib>
#include <vector>

#include "ocr/grids/axis.h"

// One searched quantity: the values to try, both ends included, and the preferred one.
struct QvSearchRange {
    int minVal = 0;
    int maxVal = 0;
    int val = 0;
    double weight = 0;  // score per unit of distance from `val`: negative, or 0 for no preference

    static constexpr QvSearchRange exactly(int value) { return {value, value, value, 0}; }
    static constexpr QvSearchRange around(int value, int tolerance, double weight = 0) {
        return {value - tolerance, value + tolerance, value, weight};
    }

    // The same range for a quantity that is measured from `origin`.
    constexpr QvSearchRange from(int origin) const { return {origin + minVal, origin + maxVal, origin + val, weight}; }

    double preference(double value) const { return std::abs(value - val) * weight; }
};

struct QvBlocksSearchAxis {
    QvSearchRange start{};  // first pixel of the first item
    QvSearchRange end{};    // last pixel of the last item
    QvSearchRange size{};   // of the whole grid
    QvSearchRange itemSize{};
    QvSearchRange number{};
    QvSearchRange gap{};

    void clear() { *this = {}; }
};

struct QvBlocksSearchParam {
    QvBlocksSearchAxis x{};
    QvBlocksSearchAxis y{};
};

struct QvBlocksAxis {
    int start = 0;
    int end = 0;   // inclusive
    int size = 0;  // of one item
    int number = 0;
    int gap = 0;
    double score = 0;

    int length() const { return end - start + 1; }
    // From the start of one item to the next.
    double pitch() const { return static_cast<double>(length() + gap) / number; }
    int itemStart(int index) const { return start + cvRound(index * pitch()); }
};

struct QvBlocksParam {
    QvBlocksAxis x{};
    QvBlocksAxis y{};
};

inline const QvBlocksAxis& qvAxisOf(const QvBlocksParam& grid, QvAxis axis) {
    return axis == QvAxis::X ? grid.x : grid.y;
}

inline QvBlocksAxis& qvAxisOf(QvBlocksParam& grid, QvAxis axis) {
    return axis == QvAxis::X ? grid.x : grid.y;
}

// Which items of a grid belong together, as the options of one question or the digits of one position do.
enum QV_BLOCK_ORDER {
    QV_BLOCK_ORDER_COLUMNS = 0,  // those one above another
    QV_BLOCK_ORDER_ROWS = 1,     // those side by side
};

void qvBlocksParamToRects(std::vector<std::vector<cv::Rect>>& rects, const QvBlocksParam& blocks, QV_BLOCK_ORDER order);

// The items of a grid of one row or one column; false and no items for any other grid.
bool qvBlocksParamToRectList(std::vector<cv::Rect>& pos, const QvBlocksParam& blocks);

// The inverse of qvBlocksParamToRects, up to a frame of one pixel. No list may be empty.
void qvRectsToBlocksParam(const std::vector<std::vector<cv::Rect>>& rects, QvBlocksParam& blocks,
                          QV_BLOCK_ORDER& order);

// Narrows the ranges until they agree with each other; false when that leaves one of them empty.
bool qvNormalizeBlocksSearchAxis(QvBlocksSearchAxis& axis, const QvBlocksSearchAxis& from);

// Ranges for a grid of options that the operator has roughly framed with `rect`.
void qvMakeBlocksSearchParam(QvBlocksSearchParam& param, const cv::Rect& rect, int xNumber, int yNumber);

// Ranges that find a grid of the model paper again on a scan.
void qvBlocksSearchParamFromBlocks(QvBlocksSearchParam& param, const QvBlocksParam& blocks);
