#include <gmock/gmock.h>

#include "ocr/grids/block_edges.h"
#include "ocr/grids/full_filling_block_find.h"
#include "ocr/grids/full_filling_probability.h"
#include "ocr/grids/grid_search.h"
#include "support/drawn_page.h"

namespace {

TEST(FilledBlocks, BothSearchesFindTheGridEitherWayRound) {
    DrawnPage page;
    for (int row = 0; row < 3; ++row)
        page.boxes({100, 50 + row * 18, 20, 12}, {26, 0}, "ABCDE", "BD");
    const QvBlocksSearchAxis x{{90, 110}, {210, 230}, {110, 140}, {18, 22}, {5, 5}, {4, 8}};
    const QvBlocksSearchAxis y{{45, 55}, {90, 105}, {40, 55}, {10, 14}, {3, 3}, {4, 8}};
    for (const auto find : {qvFullFillingBlockFind, qvFullFillingBlockFind2}) {
        for (const bool turned : {false, true}) {
            QvBlocksParam grid;
            ASSERT_TRUE(turned ? find(grid, page.gray.t(), {y, x}) : find(grid, page.gray, {x, y}));
            if (turned)
                std::swap(grid.x, grid.y);
            EXPECT_THAT((std::vector{grid.x.start, grid.x.end, grid.y.start, grid.y.end}),
                        testing::Pointwise(testing::DoubleNear(1), {100, 223, 50, 97}));
            EXPECT_GT(qvBlocksQuality(grid), 0.5);
        }
        QvBlocksParam grid;
        EXPECT_FALSE(find(grid, page.gray(cv::Rect(0, 0, 150, 200)), {x, y}));
    }
}

double bestContrastOfEveryRow(const cv::Mat& image, const QvBlocksSearchParam& param) {
    const QvBlockEdges edges(image, {9, 7}, {param.x.itemSize.minVal, 7});
    double best = 0;
    for (int width = param.x.itemSize.minVal; width <= param.x.itemSize.maxVal; ++width) {
        const cv::Mat1f map = edges.scoreMap({width, 7});
        for (const QvBlockSpacing& spacing : qvBlockSpacings(param.x, width, image.cols - 2)) {
            for (int start = spacing.first.start; start <= spacing.lastStart; ++start) {
                for (int y = 0; y < map.rows; ++y) {
                    const QvBlocksAxis row = spacing.at(start);
                    const double sum = map(y, start) + map(y, row.itemStart(1)) + map(y, row.itemStart(2));
                    best = std::max(best, sum / 3 + param.x.start.preference(start) + param.x.gap.preference(row.gap) +
                                              param.y.start.preference(y));
                }
            }
        }
    }
    return best;
}

TEST(FilledBlocks, SkippingHopelessSpacingsNeverLosesTheBest) {
    const QvBlocksSearchParam param{{{0, 30, 10, -0.05}, {0, 79}, {20, 60}, {7, 11}, {3, 3}, {2, 9, 4, -0.5}},
                                    {{0, 20, 5, -0.1}, {0, 19}, {7, 7}, {7, 7}, {1, 1}}};
    cv::RNG random(1);
    for (int trial = 0; trial < 30; ++trial) {
        cv::Mat noise(20, 80, CV_8UC1);
        random.fill(noise, cv::RNG::UNIFORM, 0, 256);
        QvBlocksParam grid;
        ASSERT_TRUE(qvSearchFilledBlockGrid(grid, noise, param));
        EXPECT_NEAR(grid.x.score, qvContrastToScore(bestContrastOfEveryRow(noise, param)), 1e-6);
    }
}

TEST(FillProbability, FallsWithBrightness) {
    const std::pair<double, double> cases[] = {{-1, 1},     {16, 0.975}, {64, 0.75},   {112, 0.525}, {128, 0.5},
                                               {160, 0.45}, {192, 0.25}, {240, 0.025}, {256, 0}};
    for (const auto& [gray, probability] : cases)
        EXPECT_NEAR(qvFullFillingProbability(gray), probability, 1e-9) << gray;
}

TEST(FillProbability, OptionsAreJudgedAgainstEachOther) {
    const std::pair<std::vector<int>, std::vector<double>> cases[] = {
        {{50, 200, 210, 205}, {1, 0, 0, 0}},
        {{200, 205, 210, 215}, {0.375, 0.344, 0.313, 0.281}},
        {{40, 45, 50}, {1, 1, 0.986}},
        {{100, 100}, {0.758, 0.758}},
        {{90, 150, 95, 160}, {0.713, 0.320, 0.680, 0.255}},
        {{64}, {0.75}},
    };
    for (const auto& [grays, expected] : cases) {
        DrawnPage page;
        std::vector<cv::Rect> options;
        for (const int gray : grays)
            page.fill(options.emplace_back(30 * static_cast<int>(options.size()), 10, 20, 10), gray);
        std::vector<double> probabilities;
        ASSERT_TRUE(qvChoiceItemProbabilities1(probabilities, page.gray, options));
        EXPECT_THAT(probabilities, testing::Pointwise(testing::DoubleNear(0.001), expected));
    }
}

// The mode of the histogram smoothed with weights of 24 - |offset| out to 12 levels, each level summed on its own.
int plainSmoothedMode(const cv::Mat1b& gray) {
    std::vector<int> histogram(256);
    for (const uchar level : gray)
        ++histogram[level];
    int mode = 0;
    int highest = -1;
    for (int level = 0; level < 256; ++level) {
        int smoothed = 0;
        for (int offset = -12; offset <= 12; ++offset) {
            if (level + offset >= 0 && level + offset < 256)
                smoothed += (24 - std::abs(offset)) * histogram[level + offset];
        }
        if (smoothed > highest) {
            highest = smoothed;
            mode = level;
        }
    }
    return mode;
}

TEST(FillProbability, GrayMeasureWeighsModeMeanAndMedian) {
    cv::Mat1b noise(10, 18);
    cv::RNG(3).fill(noise, cv::RNG::UNIFORM, 0, 256);
    cv::Mat1b tie(10, 18, 200);
    tie.colRange(0, 9) = 50;
    cv::Mat1b edges(10, 18, 250);
    edges.colRange(0, 4) = 5;
    edges.colRange(14, 18) = 8;
    DrawnPage page;
    const std::vector<cv::Rect> options = page.boxes({10, 10, 18, 12}, {24, 0}, "AB", "B");
    cv::Mat1b pencil = page.gray(options[1]).clone();
    cv::RNG(4).fill(pencil(cv::Rect(0, 0, 9, 12)), cv::RNG::NORMAL, 70, 20);
    const cv::Mat1b white(6, 8, 255);
    cv::Mat1b narrow(6, 8, 3);
    narrow.colRange(0, 3) = 5;
    for (const cv::Mat1b& gray : {noise, tie, edges, white, narrow, cv::Mat1b(page.gray(options[0])), pencil}) {
        std::vector<uchar> sorted(gray.begin(), gray.end());
        std::ranges::sort(sorted);
        const double expected =
            0.1 * plainSmoothedMode(gray) + 0.8 * cv::mean(gray)[0] + 0.1 * sorted[sorted.size() / 2 - 1];
        EXPECT_EQ(qvFillGrayMeasure(gray), expected);
    }
}

// The choice reader takes the greys and the ink of its options in one pass: they have to be what each estimate gives
// alone, on the page, at and beyond its edges, and where one of them fails.
TEST(FillProbability, EstimatesInOnePassAreThoseTakenApart) {
    DrawnPage page;
    const int right = page.gray.cols;
    // A grey scan's paper, so that every level counts.
    cv::Mat strip = page.gray.rowRange(0, 50);
    cv::RNG(6).fill(strip, cv::RNG::NORMAL, 190, 50);
    const std::vector<cv::Rect> row = page.boxes({10, 10, 18, 12}, {24, 0}, "ABCD", "C");
    const std::vector<cv::Rect> cases[] = {
        row,
        {{-10, 30, 18, 12}, {14, 30, 18, 12}},
        {{right - 30, 30, 18, 12}, {right - 6, 30, 18, 12}},
        {{right + 4, 30, 18, 12}},
        {{40, 30, 18, 12}, {64, 30, 2, 12}},
        {},
    };
    for (const std::vector<cv::Rect>& options : cases) {
        std::vector<double> grays;
        std::vector<double> byInk;
        std::vector<double> graysAlone;
        std::vector<double> byInkAlone;
        const bool alone = qvChoiceOptionGrays(graysAlone, page.gray, options) &&
                           qvChoiceItemProbabilities2(byInkAlone, page.gray, options);
        ASSERT_EQ(qvChoiceOptionEstimates(grays, byInk, page.gray, options), alone) << options.size();
        if (alone) {
            EXPECT_EQ(grays, graysAlone);
            EXPECT_EQ(byInk, byInkAlone);
        }
    }
    std::vector<double> grays;
    std::vector<double> byInk;
    ASSERT_TRUE(qvChoiceOptionEstimates(grays, byInk, page.gray, row));
    EXPECT_EQ(std::ranges::min_element(grays) - grays.begin(), 2);
    EXPECT_EQ(std::ranges::max_element(byInk) - byInk.begin(), 2);
}

TEST(FillProbability, ADigitNeedsAClearLead) {
    const std::tuple<double, double, std::wstring, double> cases[] = {{0.9, 0.1, L"5", 1},
                                                                      {0.6, 0.5, L"5", 0.2},
                                                                      {0.55, 0.54, L"?", 0.022},
                                                                      {0.9, 0.9, L"?", 0},
                                                                      {0.1, 0.1, L"?", 0}};
    for (const auto& [five, seven, digit, expectedConfidence] : cases) {
        std::vector<double> values(20, 0.1);
        values[3] = 0.9;
        values[15] = five;
        values[17] = seven;
        std::wstring text;
        double confidence = 0;
        bool unsure = false;
        qvFillValuesToDigits(text, confidence, unsure, values.data(), 2);
        EXPECT_EQ(text, L"3" + digit);
        EXPECT_NEAR(confidence, expectedConfidence, 0.001);
        EXPECT_EQ(unsure, expectedConfidence < 0.5);
    }
}

}  // namespace
