#include "imaging/bilevel.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace {

constexpr uchar kBlack = 0;
constexpr uchar kWhite = 255;

// A page of print cut at a threshold: boxes, rules and a line of text.
cv::Mat printedPage() {
    cv::Mat page(400, 300, CV_8UC1, cv::Scalar(kWhite));
    cv::rectangle(page, {20, 20, 60, 40}, kBlack, 1);
    cv::line(page, {10, 100}, {290, 104}, kBlack, 2);
    cv::putText(page, "12 ABCD", {20, 200}, cv::FONT_HERSHEY_SIMPLEX, 1.2, kBlack, 2);
    return page;
}

// Pale grey spread into dots: one black pixel in every three by three.
cv::Mat dotted(cv::Mat page) {
    for (int y = 0; y < page.rows; y += 3) {
        for (int x = 0; x < page.cols; x += 3)
            page.at<uchar>(y, x) = kBlack;
    }
    return page;
}

}  // namespace

TEST(Bilevel, OnlyBlackAndWhiteGreyImagesAreOneBit) {
    const cv::Mat page = printedPage();
    cv::Mat grey = page.clone();
    grey.at<uchar>(5, 5) = 128;
    cv::Mat colour;
    cv::cvtColor(page, colour, cv::COLOR_GRAY2BGR);
    EXPECT_TRUE(lwcvIsBilevel(page));
    EXPECT_FALSE(lwcvIsBilevel(grey));
    EXPECT_FALSE(lwcvIsBilevel(colour));
    EXPECT_FALSE(lwcvIsBilevel(cv::Mat()));
}

TEST(Bilevel, GreySpreadIntoDotsLeavesMostBlackPixelsAlone) {
    const struct {
        const char* what;
        cv::Mat page;
        double least;
        double most;
    } cases[] = {
        {"no black at all", cv::Mat(50, 50, CV_8UC1, cv::Scalar(kWhite)), 0, 0},
        {"print cut at a threshold", printedPage(), 0, 0.01},
        {"dots alone", dotted(cv::Mat(100, 100, CV_8UC1, cv::Scalar(kWhite))), 1, 1},
        {"print on dotted paper", dotted(printedPage()), 0.25, 0.9},
    };
    for (const auto& [what, page, least, most] : cases) {
        const double share = lwcvLoneBlackShare(page);
        EXPECT_GE(share, least) << what;
        EXPECT_LE(share, most) << what;
    }
}
