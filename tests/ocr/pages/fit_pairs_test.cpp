#include "ocr/pages/fit_pairs.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <bit>

#include "sheets/sheets.h"

namespace {

cv::Mat grayScan(const sheets::Scanner& scanner) {
    sheets::Design design;
    design.sections = {{sheets::Kind::ChoiceRows, 40}, {sheets::Kind::ChoiceColumns, 20}};
    cv::Mat gray;
    cv::cvtColor(sheets::make(design, sheets::randomAnswers(design, 5), scanner).image, gray, cv::COLOR_BGR2GRAY);
    return gray;
}

// The slow way round: every corner of the view is looked at, in the view's order.
std::vector<QvFitPair> plainPairs(const QvPageFeature& model, const std::vector<bool>& distinct, bool distinctOnly,
                                  const QvFitView& view, const QvAffine& start, double reach) {
    std::vector<QvFitPair> pairs;
    for (int k = 0; k < model.descriptors.rows; ++k) {
        if (! qvTakesPartInFit(k, distinct, distinctOnly))
            continue;
        const cv::Point2d expected = qvApply(start, model.keypoints[k].pt);
        for (std::size_t j = 0; j < view.points.size(); ++j) {
            const cv::Point2d apart = cv::Point2d(view.points[j]) - expected;
            int difference = 0;
            for (std::size_t w = 0; w < view.bits[j].words.size(); ++w)
                difference += std::popcount(view.bits[j].words[w] ^ QvCornerBits(model.descriptors, k).words[w]);
            if (apart.dot(apart) <= reach * reach && difference < kQvFitTooDifferent)
                pairs.push_back({model.keypoints[k].pt, view.points[j],
                                 1 - static_cast<double>(difference) / kQvFitTooDifferent, k});
        }
    }
    return pairs;
}

// Reaches of whole cells and not, maps that put corners a fraction of a pixel off a cell's edge, and sheets that lie
// partly off the scan, so that corners are sought beyond every edge of the view, where its cells are clamped.
TEST(PageFit, PairsAreEveryCornerOfTheViewWithinReachAndAlikeEnough) {
    const QvPageFeature model = qvTurnedPageFeature(qvFindPageCorners(grayScan({})), 0);
    std::vector<bool> distinct(model.keypoints.size());
    for (std::size_t k = 0; k < distinct.size(); ++k)
        distinct[k] = k % 3 == 0;
    const sheets::Scanner slightlyMoved{.skew = 0.4, .shift = {5, -3}, .noise = 2};
    const struct {
        sheets::Scanner scanner;
        QvAffine start;
        double reach;
        bool distinctOnly;
    } cases[] = {
        {slightlyMoved, {1, 0, 0, 0, 1, 0}, 18, false},
        {slightlyMoved, {1, 0, 0.5, 0, 1, -0.25}, 48, true},
        {slightlyMoved, {1, 0, 0, 0, 1, 0}, 16, false},
        {{.shift = {-150, 120}, .noise = 2}, {1, 0, -150, 0, 1, 120}, 18, false},
        {{.skew = -0.3, .shift = {140, -110}}, {1, 0, 140, 0, 1, -110}, 48, true},
    };
    for (const auto& [scanner, start, reach, distinctOnly] : cases) {
        SCOPED_TRACE(testing::Message() << "reach " << reach << ", shift " << start(0, 2) << ", " << start(1, 2));
        const QvFitView view(qvFindPageCorners(grayScan(scanner)), 1, 0);
        const std::vector<QvFitPair> expected = plainPairs(model, distinct, distinctOnly, view, start, reach);
        const std::vector<QvFitPair> pairs = qvFitCandidatePairs(model, distinct, distinctOnly, view, start, reach);
        ASSERT_EQ(pairs.size(), expected.size());
        EXPECT_GT(pairs.size(), 100U);
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            EXPECT_EQ(pairs[i].model, expected[i].model) << i;
            EXPECT_EQ(pairs[i].view, expected[i].view) << i;
            EXPECT_EQ(pairs[i].likeness, expected[i].likeness) << i;
            EXPECT_EQ(pairs[i].corner, expected[i].corner) << i;
        }
    }
}

}  // namespace
