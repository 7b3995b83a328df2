#include "ocr/questions/error_grid.h"

#include <gmock/gmock.h>

#include "ocr/grids/rects.h"
#include "support/drawn_page.h"

namespace {

constexpr int kPitch = 48;

cv::Rect drawStrip(DrawnPage& page, int top, int height, int dividers = 9) {
    const cv::Rect strip(180, top, 10 * kPitch + 2, height);
    page.frame(strip, 2);
    for (int i = 1; i <= dividers; ++i)
        page.fill({strip.x + i * kPitch, top, 2, height}, 0);
    return strip;
}

TEST(ErrorGrid, StripsAreRuledRowsWithMostOfTheirDividers) {
    DrawnPage page;
    const std::vector<cv::Rect> expected{drawStrip(page, 100, 30), drawStrip(page, 128, 30),
                                         drawStrip(page, 300, 30, 5)};
    drawStrip(page, 400, 30, 4);
    drawStrip(page, 500, 56);
    std::vector<cv::Rect> strips{{1, 1, 1, 1}};
    qvFindErrorGrids(page.gray, {{10, 20, 900, 1200}, {800, 0, 800, 1144}}, strips);
    ASSERT_EQ(strips.size(), expected.size());
    for (std::size_t i = 0; i < strips.size(); ++i)
        EXPECT_TRUE(qvIsSimilarRect(strips[i], expected[i], {1, 1, 2, 2})) << strips[i];
}

TEST(ErrorGrid, OnlyTallStrokesMarkACell) {
    DrawnPage page;
    QvErrorGridInfo grid;
    grid.pos = drawStrip(page, 100, 36);
    const auto stroke = [&](int cell, int top, int height) { page.fill({190 + cell * kPitch, top, 2, height}); };
    for (int cell = 0; cell < kQvErrorGridCells; ++cell)
        page.text(std::to_string(cell), {205 + cell * kPitch, 122});
    stroke(0, 106, 24);
    stroke(2, 112, 10);
    stroke(4, 109, 17);
    stroke(6, 110, 16);
    stroke(9, 103, 12);
    qvErrorGridDiscern(page.gray, grid);
    std::string reading;
    for (const QvErrorGridCell& cell : grid.cells)
        reading += cell.filled ? (cell.unsure ? 'x' : 'X') : (cell.unsure ? '?' : '.');
    EXPECT_EQ(reading, "X...x.?..X");
    EXPECT_EQ(grid.cells.at(1).pos, cv::Rect(231, 103, 44, 30));
}

}  // namespace
