#include "ocr/grids/find_rect_box.h"

#include <gtest/gtest.h>

#include <array>

#include "ocr/grids/box_grid.h"
#include "ocr/grids/rects.h"
#include "support/drawn_page.h"

namespace {

enum List { PaperNumber, RoomSeatV, RoomSeatH, General, DoubleScore, SingleScore, QrCode, Other, ListCount };

TEST(RectBoxes, EachFrameGoesToTheListOfItsPlaceAndSize) {
    const std::pair<cv::Rect, List> frames[] = {
        {{200, 150, 300, 100}, RoomSeatH}, {{200, 700, 300, 100}, General},    {{300, 40, 250, 50}, PaperNumber},
        {{30, 70, 40, 550}, RoomSeatV},    {{600, 400, 100, 60}, DoubleScore}, {{600, 500, 60, 62}, SingleScore},
        {{600, 600, 40, 30}, Other},       {{150, 300, 290, 250}, QrCode},
    };
    DrawnPage page;
    for (const auto& [frame, list] : frames)
        page.frame(frame, 3);
    page.fill({350, 700, 3, 100}, 0);
    page.frame({100, 900, 300, 100}, 1);
    page.text("Text and light rulings are no boxes", {120, 950});

    std::array<std::vector<cv::Rect>, ListCount> lists;
    lists[General] = {{1, 1, 1, 1}};
    qvFindPageRectBoxes(page.gray, &lists[0], &lists[1], &lists[2], &lists[3], &lists[4], &lists[5], &lists[6],
                        &lists[7]);
    for (const auto& [frame, list] : frames) {
        ASSERT_EQ(lists[list].size(), 1U) << frame;
        EXPECT_TRUE(qvIsSimilarRect(lists[list][0], frame, {1, 1, 2, 2})) << lists[list][0] << " for " << frame;
    }

    qvFindPageRectBoxes(page.gray, nullptr, nullptr, nullptr, &lists[General], nullptr, nullptr);
    EXPECT_EQ(lists[General].size(), 2U) << "only the QR code's box falls through";
}

TEST(RectBoxes, EdgesMoveInwardsUntilTheyLieOnLines) {
    cv::Mat lines = cv::Mat::zeros(100, 200, CV_8UC1);
    cv::Rect rect(0, 0, 200, 100);
    EXPECT_FALSE(qvShrinkRectToLines(lines, rect, 0.36));

    cv::rectangle(lines, cv::Rect(20, 30, 60, 40), 255);
    cv::line(lines, {80, 30}, {190, 30}, 255);
    rect = {5, 10, 190, 80};
    EXPECT_TRUE(qvShrinkRectToLines(lines, rect, 0.36));
    EXPECT_EQ(rect, cv::Rect(20, 30, 60, 40));
}

TEST(BoxGrid, CountsTheCellsEitherWayRound) {
    DrawnPage page;
    for (int cell = 0; cell < 6; ++cell)
        page.frame({100 + cell * 30, 200, 31, 41}, 1);
    const QvBlocksSearchAxis along{{90, 110}, {270, 290}, {160, 200}, {20, 40}, {4, 8, 6}};
    const QvBlocksSearchAxis across{{190, 210}, {230, 250}, {30, 50}, {30, 50}, {1, 1, 1}};
    const auto expectCells = [](const QvBlocksAxis& cells, const QvBlocksAxis& height) {
        EXPECT_EQ(std::tie(cells.start, cells.end, cells.size, cells.number), std::tuple(100, 279, 29, 6));
        EXPECT_EQ(std::tie(height.start, height.end), std::tuple(200, 239));
    };
    QvBlocksParam grid;
    ASSERT_TRUE(qvFindBoxGrid(grid, page.gray, {along, across}, QV_LINE_FILTER_FINE));
    expectCells(grid.x, grid.y);
    ASSERT_TRUE(qvFindBoxGrid(grid, page.gray.t(), {across, along}, QV_LINE_FILTER_WIDE));
    expectCells(grid.y, grid.x);
    EXPECT_FALSE(qvFindBoxGrid(grid, page.gray(cv::Rect(0, 0, 50, 50)), {along, across}, QV_LINE_FILTER_FINE));
}

}  // namespace
