#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "imaging/features/brief.h"
#include "imaging/image_helpers.h"
#include "ocr/pages/fast_corners.h"
#include "ocr/pages/page_fit_view.h"
#include "ocr/pages/scan_views.h"
#include "sheets/sheets.h"

namespace {

constexpr std::size_t kMostCorners = 4000;  // a page with more is thinned at random

cv::Mat grayScan(const sheets::Design& design, const sheets::Scanner& scanner, cv::Rect part) {
    const cv::Mat scan = sheets::make(design, sheets::randomAnswers(design, 3), scanner).image;
    cv::Mat gray;
    cv::cvtColor(part.empty() ? scan : scan(part), gray, cv::COLOR_BGR2GRAY);
    return gray;
}

// What the view is by definition: the corners of the scan resized and turned.
QvFitView plainView(const cv::Mat& gray, double scale, int quarters) {
    cv::Mat view;
    cv::resize(gray, view, {}, scale, scale, cv::INTER_LINEAR);
    constexpr std::array kTurns{cv::ROTATE_90_COUNTERCLOCKWISE, cv::ROTATE_180, cv::ROTATE_90_CLOCKWISE};
    if (quarters > 0)
        cv::rotate(view, view, kTurns.at(quarters - 1));
    return {qvFindPageCorners(view), 1, 0};
}

std::size_t firstDifference(const QvFitView& a, const QvFitView& b) {
    std::size_t i = 0;
    while (i < a.points.size() && i < b.points.size() && a.points[i] == b.points[i] &&
           a.bits[i].words == b.bits[i].words)
        ++i;
    return i;
}

TEST(ScanViews, EveryQuarterOfAScanIsItsTurnedCornersThinnedAndDescribedAlike) {
    using enum sheets::Kind;
    const sheets::Design crowded{
        .format = sheets::Format::A3,
        .sections = {{ChoiceRows, 40}, {ChoiceColumns, 40}, {RightWrong, 6}, {ErrorStrips, 4}}};
    const struct {
        sheets::Design design;
        sheets::Scanner scanner;
        cv::Rect part;  // of the scan; none for all of it
        double scale;
        bool thinned;
    } cases[] = {
        {crowded, {.noise = 3}, {}, 1, true},
        {crowded, {.dpi = 200, .skew = 1, .blur = 0.5}, {}, 0.5, false},
        {crowded, {.paperGray = 230}, {31, 17, 1601, 1101}, 100.0 / 75, false},
        {{}, {.noise = 2}, {31, 17, 601, 777}, 0.73, false},
    };
    for (const auto& [design, scanner, part, scale, thinned] : cases) {
        const cv::Mat gray = grayScan(design, scanner, part);
        const QvPageCorners corners = qvFindPageCorners(gray, scale);
        EXPECT_EQ(corners.found.size() > kMostCorners, thinned) << scale;
        for (int quarters = 0; quarters < 4; ++quarters) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << ", quarters " << quarters);
            const QvFitView derived(corners, scale, quarters);
            const QvFitView plain = plainView(gray, scale, quarters);
            ASSERT_EQ(derived.points.size(), plain.points.size());
            EXPECT_EQ(firstDifference(derived, plain), plain.points.size());
            EXPECT_EQ(derived.starts, plain.starts);
            EXPECT_EQ(cv::Size(derived.columns, derived.rows), cv::Size(plain.columns, plain.rows));
        }
    }
}

// What the corners of a page are by definition: FAST's and BRIEF's smoothing on the page within a white border.
void expectCornersOfBordered(const QvPageCorners& corners, const cv::Mat& page, int border) {
    cv::Mat bordered;
    cv::copyMakeBorder(page, bordered, border, border, border, border, cv::BORDER_CONSTANT, kPaperWhite);
    const std::vector<cv::KeyPoint> found = qvFastCorners(bordered, kQvQuickCornerContrast);
    EXPECT_EQ(corners.size, page.size());
    ASSERT_EQ(corners.found.size(), found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(corners.found[i].pt, found[i].pt) << i;
        EXPECT_EQ(corners.found[i].response, found[i].response) << i;
    }
    EXPECT_EQ(cv::countNonZero(corners.smoothed != lwcvBriefSmoothed(bordered)), 0);
}

// The print runs up to the edges of the part cut out, where the border decides the corners; and the part of a 1-bit
// scan is softened into its place, as a scan's views make it.
TEST(ScanViews, APageMadeInItsBorderedPlaceHasTheCornersOfThePageBordered) {
    const cv::Mat gray = grayScan({}, {.noise = 2}, {31, 17, 601, 777});
    cv::Mat bilevel;
    cv::threshold(gray, bilevel, 160, 255, cv::THRESH_BINARY);
    for (const cv::Mat& scan : {gray, bilevel}) {
        QvBorderedPage softened(scan.size());
        cv::GaussianBlur(scan, softened.page, {0, 0}, kQvBilevelSoftening);
        const int border = (softened.whole.cols - scan.cols) / 2;
        cv::Mat page;
        cv::GaussianBlur(scan, page, {0, 0}, kQvBilevelSoftening);
        expectCornersOfBordered(qvFindBorderedPageCorners(softened), page, border);
        for (const double scale : {1.0, 0.8}) {
            cv::Mat sized;
            cv::resize(page, sized, {}, scale, scale, cv::INTER_LINEAR);
            expectCornersOfBordered(qvFindPageCorners(page, scale), sized, border);
        }
    }
}

}  // namespace
