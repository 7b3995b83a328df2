#include "imaging/streaks.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace {

constexpr uchar kPaper = 240;
constexpr double kSlope = 0.02;  // a page skewed by a degree or so

// A page of paper with a printed rule across it and a column of option boxes down it.
cv::Mat1b page() {
    cv::Mat1b gray(400, 300, kPaper);
    cv::line(gray, {0, 200}, {299, 200}, 30, 2);
    for (int y = 20; y < 380; y += 30)
        cv::rectangle(gray, cv::Rect(200, y, 20, 20), 30);
    return gray;
}

// Down the page at kSlope, `width` pixels wide, from `from` to `to` of its rows.
void drawDown(cv::Mat1b& gray, int first, int width, uchar level, int from = 0, int to = 400) {
    for (int y = from; y < to; ++y) {
        for (int x = first; x < first + width; ++x)
            gray(y, x + cvRound(kSlope * y)) = level;
    }
}

TEST(Streaks, OnlyThinLinesDarkAlongTheWholePageAreStreaks) {
    const struct {
        const char* name;
        int width;
        uchar level;
        int from;
        int to;
        bool streak;
    } cases[] = {
        {"a line of dust a pixel wide", 1, 60, 0, 400, true},
        {"a grey line two wide", 2, 205, 0, 400, true},
        {"five wide, the most", 5, 60, 0, 400, true},
        {"dark along three quarters", 1, 60, 0, 300, true},
        {"a bar seven wide", 7, 60, 0, 400, false},
        {"dark along half", 1, 60, 100, 300, false},
        {"as light as the paper's grain", 1, 225, 0, 400, false},
    };
    for (const auto& c : cases) {
        cv::Mat1b gray = page();
        drawDown(gray, 60, c.width, c.level, c.from, c.to);
        const std::vector<LwcvStreak> found = lwcvFindStreaks(gray, true, kSlope);
        ASSERT_EQ(found.size(), c.streak ? 1U : 0U) << c.name;
        if (c.streak) {
            EXPECT_EQ(found[0].first, 60) << c.name;
            EXPECT_EQ(found[0].last, 60 + c.width - 1) << c.name;
        }
        EXPECT_TRUE(lwcvFindStreaks(gray, false, kSlope).empty())
            << c.name << ": the rule across lies along the page, not the scan";
    }
}

// Down the page at kSlope, a pixel wide, centred on `centre` at the first row: where the centre falls between two
// columns of pixels, as a straight line of the scan does on a page cut out at a slant, it greys both, each by its
// share of the line.
void drawBetweenColumns(cv::Mat1b& gray, double centre, uchar level, int from = 0, int to = 400) {
    for (int y = from; y < to; ++y) {
        const double middle = centre + kSlope * y;
        for (int x = cvFloor(middle - 0.5); x <= cvFloor(middle + 0.5); ++x) {
            const double share = std::min<double>(x + 1, middle + 0.5) - std::max<double>(x, middle - 0.5);
            gray(y, x) = cv::saturate_cast<uchar>(kPaper - share * (kPaper - level));
        }
    }
}

TEST(Streaks, AGreyLineBetweenTwoColumnsOfPixelsIsAStreakOfBoth) {
    // Each column alone is dark along some 58 % of the line, which no single line of pixels reaches.
    cv::Mat1b gray = page();
    drawBetweenColumns(gray, 60.0, 180);
    const std::vector<LwcvStreak> found = lwcvFindStreaks(gray, true, kSlope);
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0].first, 59);
    EXPECT_EQ(found[0].last, 60);

    cv::Mat1b half = page();
    drawBetweenColumns(half, 60.0, 180, 100, 300);
    EXPECT_TRUE(lwcvFindStreaks(half, true, kSlope).empty()) << "dark along half, however it lies";
}

TEST(Streaks, AStreakAcrossIsFoundAsOneDown) {
    cv::Mat1b gray = page();
    drawDown(gray, 60, 2, 60);
    cv::Mat1b across;
    cv::transpose(gray, across);
    const std::vector<LwcvStreak> found = lwcvFindStreaks(across, false, kSlope);
    ASSERT_EQ(found.size(), 1U);
    EXPECT_FALSE(found[0].down);
    EXPECT_EQ(found[0].first, 60);
    EXPECT_EQ(found[0].last, 61);
}

TEST(Streaks, WipingLeavesWhatCrossesTheStreakAndThePrintUnderIt) {
    const cv::Mat1b clean = page();
    cv::Mat1b gray = clean.clone();
    // As black as the print: where it crosses the print, the page is as it was.
    drawDown(gray, 60, 2, 30);
    // A second streak along the options' left edges.
    drawDown(gray, 199, 2, 30);
    const std::vector<LwcvStreak> found = lwcvFindStreaks(gray, true, kSlope);
    ASSERT_EQ(found.size(), 2U);
    for (const LwcvStreak& streak : found)
        lwcvWipeStreak(gray, streak, clean);
    for (int y = 0; y < gray.rows; ++y) {
        const int shift = cvRound(kSlope * y);
        for (const int x : {60 + shift, 61 + shift, 199 + shift, 200 + shift})
            ASSERT_EQ(gray(y, x), clean(y, x)) << x << ", " << y;
    }
}

}  // namespace
