#include "ocr/grids/blocks_param.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

std::pair<int, int> limits(const QvSearchRange& range) {
    return {range.minVal, range.maxVal};
}

TEST(BlocksParam, HalvesRoundToTheEvenPixel) {
    std::vector<cv::Rect> row;
    ASSERT_TRUE(qvBlocksParamToRectList(row, {{10, 19, 2, 4, 0}, {5, 12, 8, 1, 0}}));
    EXPECT_EQ(row, (std::vector<cv::Rect>{{10, 5, 2, 8}, {12, 5, 2, 8}, {15, 5, 2, 8}, {18, 5, 2, 8}}));
    EXPECT_FALSE(qvBlocksParamToRectList(row, {{10, 19, 2, 2, 0}, {5, 12, 2, 2, 0}}));
    EXPECT_TRUE(row.empty());
}

TEST(BlocksParam, RectsGiveBackTheirGridAndOrder) {
    for (const QV_BLOCK_ORDER order : {QV_BLOCK_ORDER_COLUMNS, QV_BLOCK_ORDER_ROWS}) {
        std::vector<std::vector<cv::Rect>> rects;
        qvBlocksParamToRects(rects, {{100, 194, 20, 4, 5}, {50, 91, 10, 3, 6}}, order);
        QvBlocksParam grid;
        QV_BLOCK_ORDER foundOrder{};
        qvRectsToBlocksParam(rects, grid, foundOrder);
        EXPECT_EQ(foundOrder, order);
        EXPECT_EQ(std::tie(grid.x.start, grid.x.end, grid.x.size, grid.x.number, grid.x.gap),
                  std::tuple(99, 195, 20, 4, 5));
        EXPECT_EQ(std::tie(grid.y.start, grid.y.end, grid.y.size, grid.y.number, grid.y.gap),
                  std::tuple(49, 92, 10, 3, 7));
    }
}

TEST(BlocksParam, NarrowingMakesTheRangesAgree) {
    QvBlocksSearchAxis wanted{{0, 100}, {0, 100}, {0, 1000}, {10, 10}, {3, 3}, {5, 5}};
    QvBlocksSearchAxis axis;
    ASSERT_TRUE(qvNormalizeBlocksSearchAxis(axis, wanted));
    EXPECT_EQ(limits(axis.size), std::pair(40, 40));
    EXPECT_EQ(limits(axis.start), std::pair(0, 61));
    EXPECT_EQ(limits(axis.end), std::pair(39, 100));
    for (const int tooMany : {8, INT_MAX}) {
        wanted.number = QvSearchRange::exactly(tooMany);
        EXPECT_FALSE(qvNormalizeBlocksSearchAxis(axis, wanted)) << tooMany;
    }
}

}  // namespace
