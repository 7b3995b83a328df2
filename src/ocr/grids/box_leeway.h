// How far one box may lie, along one axis, from a rectangle that the model paper gives or the operator drew.
#pragma once

#include "ocr/grids/blocks_param.h"

// Pixels from the rectangle's start, end and size.
struct QvBoxLeeway {
    QvSearchRange start;
    QvSearchRange end;
    QvSearchRange size;

    QvBlocksSearchAxis around(int first, int length) const {
        QvBlocksSearchAxis axis{.start = start.from(first),
                                .end = end.from(first + length),
                                .size = size.from(length),
                                .itemSize = size.from(length),
                                .number = QvSearchRange::exactly(1)};
        axis.itemSize.weight = 0;  // the item is the whole grid, whose size already has its preference
        return axis;
    }
};

// For a printed frame that the operator has drawn around.
inline constexpr QvBoxLeeway kQvDrawnFrameLeeway{{-5, 20, 2, -0.5}, {-20, 5, -2, -0.5}, {-40, 10, -4, 0}};
