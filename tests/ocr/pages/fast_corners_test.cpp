#include "ocr/pages/fast_corners.h"

#include <gtest/gtest.h>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include "sheets/sheets.h"

namespace {

// `part` of the scan; none for all of it.
cv::Mat grayScan(const sheets::Scanner& scanner, cv::Rect part) {
    const sheets::Design design{.sections = {{sheets::Kind::ChoiceRows, 20}, {sheets::Kind::RightWrong, 4}}};
    const cv::Mat scan = sheets::make(design, sheets::randomAnswers(design, 5), scanner).image;
    cv::Mat gray;
    cv::cvtColor(part.empty() ? scan : scan(part), gray, cv::COLOR_BGR2GRAY);
    return gray;
}

// Pure noise has corners everywhere, so that neighbours tie and the suppression decides most of them.
cv::Mat noise(cv::Size size) {
    cv::Mat gray(size, CV_8UC1);
    cv::RNG random(7);
    random.fill(gray, cv::RNG::UNIFORM, 0, 256);
    return gray;
}

void expectSameAsFast(const cv::Mat& gray, int threshold) {
    std::vector<cv::KeyPoint> expected;
    cv::FAST(gray, expected, threshold, true);
    const std::vector<cv::KeyPoint> found = qvFastCorners(gray, threshold);
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "corner " << i);
        EXPECT_EQ(found[i].pt, expected[i].pt);
        EXPECT_EQ(found[i].response, expected[i].response);
        EXPECT_EQ(found[i].size, expected[i].size);
        EXPECT_EQ(found[i].angle, expected[i].angle);
        EXPECT_EQ(found[i].octave, expected[i].octave);
        if (testing::Test::HasFailure())
            return;
    }
}

TEST(FastCorners, AreThoseOfOpenCvInTheSameOrderWithTheSameScores) {
    const struct {
        cv::Mat gray;
        int threshold;
    } cases[] = {
        {grayScan({.dpi = 100, .noise = 3}, {}), 90},
        {grayScan({.dpi = 100, .skew = 1, .blur = 0.5, .paperGray = 200}, {13, 7, 601, 517}), 90},
        {grayScan({.dpi = 150, .noise = 6}, {40, 40, 333, 401}), 20},
        {grayScan({.dpi = 100}, {300, 300, 38, 90}), 60},  // the narrowest, one block a row
        {noise({45, 41}), 0},
        {noise({129, 64}), 40},
        {noise({100, 7}), 10},  // a single row that can hold corners
        {noise({50, 6}), 10},   // none
        {cv::Mat(60, 60, CV_8UC1, cv::Scalar(255)), 90},
    };
    for (const auto& [gray, threshold] : cases) {
        SCOPED_TRACE(testing::Message() << gray.size() << ", threshold " << threshold);
        expectSameAsFast(gray, threshold);
    }
}

}  // namespace
