#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "imaging/image_helpers.h"
#include "ocr/pages/page_geometry.h"
#include "ocr/pages/page_transform.h"
#include "ocr/pages/pages_join.h"
#include "ocr/pages/pages_layout.h"

namespace {

constexpr auto kAuto = QV_PAGE_LAYOUT_AUTO;
constexpr auto kSingle = QV_PAGE_LAYOUT_SINGLE;
constexpr auto kTopBottom = QV_PAGE_LAYOUT_TOP_BOTTOM;
constexpr auto kLeftRight = QV_PAGE_LAYOUT_LEFT_RIGHT;

TEST(PageLayout, IsGuessedFromTheSize) {
    const struct {
        cv::Size size;
        QvLayoutCandidate configured;
        std::vector<QvLayoutCandidate> expected;
    } cases[] = {
        {{1654, 2339}, {kAuto, 0}, {{kSingle, 200}, {kTopBottom, 100}}},
        {{3307, 2339}, {kAuto, 0}, {{kSingle, 200}, {kLeftRight, 200}, {kSingle, 300}}},
        {{827, 2338}, {kAuto, 0}, {{kTopBottom, 100}}},
        {{1400, 1000}, {kAuto, 0}, {{kSingle, 100}}},
        {{1654, 2339}, {kLeftRight, 150}, {{kLeftRight, 150}}},
        {{1654, 2339}, {QV_PAGE_LAYOUT_FOLDED, 200}, {{kTopBottom, 200}}},
        {{2480, 7016}, {kLeftRight, 0}, {{kLeftRight, 300}}},
        {{300, 1400}, {kAuto, 0}, {{kSingle, 200}, {kTopBottom, 100}}},
        {{300, 3001}, {kAuto, 0}, {{kTopBottom, 200}}},
        {{300, 2800}, {kLeftRight, 0}, {{kLeftRight, 100}}},
        {{300, 4300}, {kAuto, 300}, {{kTopBottom, 300}}},
    };
    for (const auto& [size, configured, expected] : cases)
        EXPECT_EQ(qvGetPageLayouts(cv::Mat(size, CV_8UC1), configured.layout, configured.dpi, false), expected) << size;
}

// A size that fits a page at none of the usual resolutions may at 150 dpi; where only the last resort names one,
// nothing is told.
TEST(PageLayout, TellsTheResolutionOnlyWhereTheSizeOrTheOperatorDoes) {
    const struct {
        cv::Size size;
        QvLayoutCandidate configured;
        int told;
    } cases[] = {
        {{1654, 2339}, {kAuto, 0}, 200}, {{850, 1100}, {kAuto, 0}, 100},    {{2550, 3300}, {kAuto, 0}, 300},
        {{1275, 1650}, {kAuto, 0}, 150}, {{1240, 1754}, {kAuto, 240}, 240}, {{300, 1400}, {kAuto, 0}, 0},
    };
    for (const auto& [size, configured, told] : cases)
        EXPECT_EQ(qvToldScanDpi(size, configured.layout, configured.dpi), told) << size;
}

// Two pages side by side at 150 dpi have the size of two larger ones at 100; the model's pages tell which.
TEST(PageLayout, TakesTheResolutionAtWhichTheModelsPagesFillTheScan) {
    const auto pages = [](std::initializer_list<cv::Size> sizes) {
        std::vector<cv::Mat> made;
        for (const cv::Size size : sizes)
            made.emplace_back(size, CV_8UC1);
        return made;
    };
    constexpr auto kFolded = QV_PAGE_LAYOUT_FOLDED;
    const struct {
        cv::Size scan;
        QvLayoutCandidate configured;
        std::vector<cv::Mat> model;
        int dpi;
    } cases[] = {
        {{2480, 1754}, {kFolded, 0}, pages({{778, 1167}, {778, 1167}}), 150},
        {{2480, 1754}, {kFolded, 0}, pages({{1169, 1654}, {1169, 1654}}), 100},
        {{1654, 2339}, {kAuto, 0}, pages({{830, 1080}}), 200},
        {{2339, 1654}, {kAuto, 0}, pages({{830, 1080}}), 200},
        {{1240, 1754}, {kAuto, 0}, pages({{827, 1169}}), 150},
        {{1654, 2339}, {kAuto, 300}, pages({{830, 1080}}), 300},
        {{1654, 2339}, {kAuto, 0}, pages({{2000, 3000}}), 0},
        {{1654, 2339}, {kAuto, 0}, pages({{830, 1080}, {830, 1080}}), 100},
    };
    for (const auto& [scan, configured, model, dpi] : cases)
        EXPECT_EQ(qvScanDpiForModel(scan, configured.layout, configured.dpi, model), dpi) << scan << model.size();
}

// Twenty-four true pairs, and eight more trusted ones that agree among themselves on a place one row lower.
std::vector<QvPointPair> pairsFor(const cv::RotatedRect& truth, cv::Size page) {
    cv::Mat toScan;
    cv::invertAffineTransform(lwcvUprightTransform(truth, page), toScan);
    cv::RNG random(3);
    std::vector<QvPointPair> pairs;
    for (int i = 0; i < 32; ++i) {
        const cv::Point2f src(cv::Point{random.uniform(0, page.width), random.uniform(0, page.height)});
        const bool slipped = i < 8;
        pairs.push_back({src, lwcvTransformPoint(toScan, src + cv::Point2f(0, slipped ? 24 : 0)), slipped ? 1 : 0.75});
    }
    return pairs;
}

TEST(PageGeometry, ShareInsideIsTheAreaOfTheIntersection) {
    const cv::Rect page(10, 20, 40, 50);
    const struct {
        cv::Rect other;
        double share;
    } cases[] = {
        {{10, 20, 40, 50}, 1},      {{0, 0, 100, 100}, 1}, {{30, 20, 40, 50}, 0.5}, {{10, 45, 40, 50}, 0.5},
        {{30, 45, 100, 100}, 0.25}, {{50, 20, 40, 50}, 0}, {{-60, -70, 30, 30}, 0}, {{20, 30, 10, 10}, 0.05},
    };
    for (const auto& [other, share] : cases) {
        EXPECT_DOUBLE_EQ(qvShareInside(page, other), share) << other;
        EXPECT_DOUBLE_EQ(qvShareInside(page, other), cv::Rect2d(page & other).area() / cv::Rect2d(page).area());
    }
}

TEST(PageTransform, TakesTheBestSupportedPlaceThatAPageCanHave) {
    const cv::Size page(800, 1100);
    const cv::Size2f larger(880, 1210);
    const struct {
        const char* name;
        cv::RotatedRect truth;
        std::vector<cv::RotatedRect> existing;
        bool found;
    } cases[] = {
        {"skewed", {{700, 750}, larger, 9}, {}, true},
        {"sideways", {{750, 700}, larger, -92}, {}, true},
        {"beside another", {{1400, 750}, larger, 178}, {{{500, 750}, larger, 0}}, true},
        {"too skewed", {{900, 750}, larger, 20}, {}, false},
        {"too small", {{700, 750}, larger * 0.3F, 0}, {}, false},
        {"off the scan", {{300, 750}, larger, 0}, {}, false},
        {"just off it, where the slipped place is not", {{700, 470}, larger, 0}, {}, false},
        {"off both edges", {{-1000, -1400}, larger, 0}, {}, false},
        {"on another", {{1200, 750}, larger, 0}, {{{500, 750}, larger, 0}}, false},
    };
    for (const auto& [name, truth, existing, found] : cases) {
        const QvPageEstimate estimate =
            qvEstimatePageTransform(pairsFor(truth, page), page, {2000, 1500}, existing, 0.9);
        ASSERT_EQ(estimate.evaluation > 0, found) << name;
        if (! found)
            continue;
        EXPECT_EQ(estimate.matches, 24) << name;
        EXPECT_NEAR(estimate.evaluation, 18, 0.01) << name;
        EXPECT_LT(cv::norm(estimate.position.center - truth.center), 0.1) << name;
        EXPECT_NEAR(estimate.position.size.height, truth.size.height, 0.1) << name;
        EXPECT_NEAR(estimate.position.angle, truth.angle, 0.01) << name;
    }
}

// A slipped place is weighed first, on pairs across the page. The true pairs lie in two far-apart corners of the page,
// most of them in the first: a map through two of them pairs one of the last few with an earlier one, so nearly all
// of its support lies among the pairs that it weighs only for the sum.
TEST(PageTransform, FindsABestPlaceWhosePairsMostlyComeBeforeTheLastOfItsTwo) {
    const cv::Size page(800, 1100);
    const cv::RotatedRect truth({700, 750}, {880, 1210}, 3);
    cv::Mat toScan;
    cv::invertAffineTransform(lwcvUprightTransform(truth, page), toScan);
    cv::RNG random(5);
    std::vector<QvPointPair> pairs;
    const auto add = [&](cv::Rect area, cv::Point2f slip, double value) {
        const cv::Point2f src(cv::Point{random.uniform(area.x, area.br().x), random.uniform(area.y, area.br().y)});
        pairs.push_back({src, lwcvTransformPoint(toScan, src + slip), value});
    };
    for (int i = 0; i < 120; ++i)
        add({{}, page}, {0, 24}, 1);
    for (int i = 0; i < 200; ++i)
        add({0, 0, 200, 200}, {}, 0.75);
    for (int i = 0; i < 20; ++i)
        add({600, 900, 200, 200}, {}, 0.75);
    const QvPageEstimate estimate = qvEstimatePageTransform(pairs, page, {2000, 1500}, {}, 0.9);
    EXPECT_EQ(estimate.matches, 220);
    EXPECT_NEAR(estimate.evaluation, 165, 0.1);
    EXPECT_LT(cv::norm(estimate.position.center - truth.center), 0.1);
}

QvPaperInfo paperWithPages(const std::vector<cv::Size2f>& sizes) {
    QvPaperInfo paper;
    paper.dpi = 100;
    for (const cv::Size2f size : sizes)
        paper.pages.push_back({.position = {{500, 600}, size, 0}, .kind = kQvLocatedPageKind});
    return paper;
}

TEST(PageJoin, HoldsThePagesAgainstTheModel) {
    QvPaperInfo model = paperWithPages({{800, 1000}, {800, 1000}});
    model.pagePos = {{0, 0, 800, 1000}, {800, 0, 800, 1000}};
    const struct {
        std::vector<cv::Size2f> pages;
        QV_TASK_STATE state;
        cv::Size joined;
    } cases[] = {
        {{{800, 1000}, {761, 951}}, QV_TASK_STATE_SUCCESS, {1600, 1000}},
        {{{960, 1200}, {960, 1200}}, QV_TASK_STATE_SUCCESS, {1600, 1000}},
        {{{800, 1000}}, QV_TASK_STATE_PAGE_COUNT_DIFFERS, {800, 1000}},
        {{{800, 1000}, {961, 1200}}, QV_TASK_STATE_PAGE_SIZE_DIFFERS, {}},
        {{{800, 1000}, {800, 890}}, QV_TASK_STATE_PAGE_ASPECT_DIFFERS, {1600, 1000}},
        {{{800, 1000}, {752, 940}}, QV_TASK_STATE_PAGE_SCALES_DIFFER, {1600, 1000}},
    };
    const cv::Mat scan = cv::Mat::zeros(1200, 1000, CV_8UC3);
    for (const auto& [pages, state, size] : cases) {
        cv::Mat joined;
        std::vector<cv::Rect> places;
        EXPECT_EQ(qvJoinPages(joined, places, scan, paperWithPages(pages), &model), state) << pages.back();
        EXPECT_EQ(joined.size(), size) << pages.back();
    }
}

TEST(PageJoin, PaintsWhiteWhereNoPageLies) {
    const std::vector<cv::Size2f> pages{{800, 1000}, {800, 900}};
    QvPaperInfo model = paperWithPages(pages);
    model.pagePos = {{0, 0, 800, 1000}, {850, 100, 800, 900}};
    cv::Mat joined;
    std::vector<cv::Rect> places;
    const cv::Mat scan = cv::Mat::zeros(1200, 1000, CV_8UC3);
    ASSERT_EQ(qvJoinPages(joined, places, scan, paperWithPages(pages), &model), QV_TASK_STATE_SUCCESS);
    cv::Mat1b white;
    cv::inRange(joined, kPaperWhite, kPaperWhite, white);
    cv::Mat1b expected(joined.size(), 255);
    for (const cv::Rect& place : model.pagePos)
        expected(place) = 0;
    EXPECT_EQ(cv::countNonZero(white != expected), 0);
}

// Past the scan's edge the join paints paper: a page of a sheet printed a little longer than the model's runs past both
// ends of the scan.
TEST(PageJoin, TellsThePartOfAPageThatLiesOnTheScan) {
    const cv::Size scan(1000, 1200);
    for (const float angle : {0.0F, 1.0F, -1.0F}) {
        SCOPED_TRACE(testing::Message() << "turned " << angle);
        QvPaperInfo paper = paperWithPages({{800, 1240}});
        paper.pages[0].position.angle = angle;
        paper.pagePos = {{50, 0, 800, 1240}};
        const QvJoinedOnScan onTheScan(paper, scan);
        const cv::Rect part = onTheScan.partOnTheScan(paper.pagePos[0]);
        EXPECT_TRUE(onTheScan.holds({part.x, part.y + 1, part.width, part.height - 2}))
            << "within a rounding of the edge";
        EXPECT_FALSE(onTheScan.holds(paper.pagePos[0]));
        // The page's sides lie on the scan; its ends lose what runs past, and a turned page a corner's worth more.
        const int corner = cvCeil(800 * std::tan(std::abs(angle) * CV_PI / 180) / 2) + 1;
        EXPECT_EQ(part.x, 50);
        EXPECT_EQ(part.width, 800);
        EXPECT_NEAR(part.y, 20, angle == 0 ? 0 : corner);
        EXPECT_NEAR(part.br().y, 1220, angle == 0 ? 0 : corner);
        const cv::Rect inside(100, 300, 50, 50);
        EXPECT_EQ(onTheScan.partOnTheScan(inside), inside);
    }
}

}  // namespace
