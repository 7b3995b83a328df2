#include "imaging/shadows.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace {

constexpr uchar kPaper = 240;

// Paper with a column of option boxes, darkened by `depth` along a band of `width` pixels through `middle` halfway
// down, as a fold leaves it, `slope` pixels sideways for each down.
cv::Mat1b foldedPage(int middle, double width, double depth, double slope = 0) {
    cv::Mat1b gray(400, 300, kPaper);
    for (int y = 20; y < 380; y += 30)
        cv::rectangle(gray, cv::Rect(100, y, 20, 20), 30);
    for (int y = 0; y < gray.rows; ++y) {
        const double along = middle + slope * (y - gray.rows / 2);
        for (int x = 0; x < gray.cols; ++x)
            gray(y, x) =
                cv::saturate_cast<uchar>(gray(y, x) * (1 - depth * std::exp(-std::pow((x - along) / width, 2))));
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

// By hand a sheet is folded a little askew, up to a few degrees, and the band crosses the page's columns; further askew
// it is some other thing.
TEST(Shadows, AFoldAskewIsFoundAtItsSlope) {
    const struct {
        double slope;
        bool shadow;
    } cases[] = {{0.01, true}, {-0.03, true}, {0.045, true}, {0.15, false}};
    for (const auto& [slope, shadow] : cases) {
        SCOPED_TRACE(testing::Message() << "slope " << slope);
        cv::Mat1b gray = foldedPage(200, 6, 0.35, slope);
        const std::vector<LwcvShadow> shadows = lwcvFindShadows(gray);
        ASSERT_EQ(shadows.size(), shadow ? 1U : 0U);
        if (! shadow)
            continue;
        EXPECT_NEAR(shadows[0].slope, slope, 0.01);
        EXPECT_TRUE(lwcvIsLightAlong(foldedPage(200, 6, 0), shadows[0]));
        EXPECT_FALSE(lwcvIsLightAlong(foldedPage(200, 6, 0.35, slope), shadows[0]));
        lwcvLiftShadow(gray, shadows[0]);
        for (int y = 0; y < gray.rows; y += 7) {
            const int x = cvRound(200 + slope * (y - gray.rows / 2));
            EXPECT_NEAR(gray(y, x), kPaper, 8) << "row " << y;
        }
    }
}

// The join paints paper past the scan's edge, and the page of a sheet printed a little longer than the model's runs
// past it at both ends, where no band shows.
TEST(Shadows, AFoldIsFoundAlongThePartOfThePageThatTheScanCovers) {
    for (const double slope : {0.0, 0.03}) {
        SCOPED_TRACE(testing::Message() << "slope " << slope);
        cv::Mat1b gray = foldedPage(200, 6, 0.35, slope);
        gray.rowRange(0, 8).setTo(kPaper);
        gray.rowRange(392, 400).setTo(kPaper);
        EXPECT_TRUE(lwcvFindShadows(gray).empty());
        const std::vector<LwcvShadow> shadows = lwcvFindShadows(gray, cv::Rect(0, 8, 300, 384));
        ASSERT_EQ(shadows.size(), 1U);
        EXPECT_NEAR(shadows[0].slope, slope, 0.01);
    }
}

TEST(Shadows, OneAcrossIsFoundAsOneDown) {
    cv::Mat1b across;
    cv::transpose(foldedPage(150, 6, 0.35), across);
    const std::vector<LwcvShadow> shadows = lwcvFindShadows(across);
    ASSERT_EQ(shadows.size(), 1U);
    EXPECT_FALSE(shadows[0].down);
    cv::transpose(foldedPage(150, 6, 0.35, 0.02), across);
    const std::vector<LwcvShadow> askew = lwcvFindShadows(across);
    ASSERT_EQ(askew.size(), 1U);
    EXPECT_FALSE(askew[0].down);
    EXPECT_NEAR(askew[0].slope, 0.02, 0.01);
}

}  // namespace
