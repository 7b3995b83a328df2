#include "ocr/identity/absent_smear.h"

#include <gtest/gtest.h>

#include "ocr/grids/rects.h"
#include "support/drawn_page.h"

namespace {

TEST(AbsentSmear, IsJudgedByTheGreyInsideTheBox) {
    const cv::Rect box(300, 200, 24, 14);
    const std::tuple<int, bool, bool, double> cases[] = {
        {0, true, false, 1},       {80, true, false, 0.333},   {120, true, true, 0},
        {121, false, true, 0.007}, {180, false, false, 0.444}, {255, false, false, 1},
    };
    for (const auto& [shade, filled, unsure, probability] : cases) {
        DrawnPage page;
        page.fill(box, shade);
        page.frame(box, 1);
        QvFillResult drawn;
        ASSERT_TRUE(qvAbsentSmearDiscernInRect(drawn, page.gray, qvGrowRect(box, 3)));
        QvFillResult model = drawn;
        model.pos += cv::Point(4, -3);
        QvFillResult scanned;
        ASSERT_TRUE(qvAbsentSmearDiscern(scanned, page.gray, model));
        for (const QvFillResult& result : {drawn, scanned}) {
            EXPECT_EQ(std::tie(result.kind, result.pos, result.filled, result.unsure),
                      std::tuple(QV_FILL_SMEAR_BOX, box, filled, unsure))
                << shade;
            EXPECT_NEAR(result.probability, probability, 0.001);
        }
    }
}

}  // namespace
