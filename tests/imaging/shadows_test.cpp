#include "imaging/shadows.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace {

constexpr uchar kPaper = 240;

// Paper with a column of option boxes, darkened by `depth` along a band about `middle` of `width` pixels, as a fold
// leaves it.
cv::Mat1b foldedPage(int middle, double width, double depth) {
    cv::Mat1b gray(400, 300, kPaper);
    for (int y = 20; y < 380; y += 30)
        cv::rectangle(gray, cv::Rect(100, y, 20, 20), 30);
    for (int x = 0; x < gray.cols; ++x) {
        const double shade = 1 - depth * std::exp(-std::pow((x - middle) / width, 2));
        cv::Mat column = gray.col(x);
        column.convertTo(column, -1, shade);
    }
    return gray;
}

TEST(Shadows, AFoldsShadowIsFoundAndLiftedAndNothingElse) {
    const struct {
        const char* name;
        double width;
        double depth;
        bool shadow;
    } cases[] = {
        {"a fold's shadow", 6, 0.35, true},
        {"a faint one", 6, 0.15, true},
        {"a line, which is a streak's", 1, 0.6, false},
        {"as dark as ink", 6, 0.8, false},
        {"a whole side in the lid's shade", 200, 0.3, false},
        {"none", 6, 0, false},
    };
    for (const auto& c : cases) {
        cv::Mat1b gray = foldedPage(200, c.width, c.depth);
        const std::vector<LwcvShadow> shadows = lwcvFindShadows(gray);
        ASSERT_EQ(shadows.size(), c.shadow ? 1U : 0U) << c.name;
        if (! c.shadow)
            continue;
        EXPECT_TRUE(shadows[0].down) << c.name;
        EXPECT_LE(shadows[0].first, 200 - c.width) << c.name;
        EXPECT_GE(shadows[0].first + static_cast<int>(shadows[0].lift.size()), 200 + c.width) << c.name;
        EXPECT_TRUE(lwcvIsLightAlong(foldedPage(200, c.width, 0), shadows[0])) << c.name;
        EXPECT_FALSE(lwcvIsLightAlong(gray, shadows[0])) << c.name;
        lwcvLiftShadow(gray, shadows[0]);
        for (int y = 0; y < gray.rows; y += 7)
            EXPECT_NEAR(gray(y, 200), kPaper, 6) << c.name << ", row " << y;
    }
}

TEST(Shadows, OneAcrossIsFoundAsOneDown) {
    cv::Mat1b across;
    cv::transpose(foldedPage(150, 6, 0.35), across);
    const std::vector<LwcvShadow> shadows = lwcvFindShadows(across);
    ASSERT_EQ(shadows.size(), 1U);
    EXPECT_FALSE(shadows[0].down);
}

}  // namespace
