#include <opencv2/imgproc.hpp>

#include <future>

#include "expect_pages.h"
#include "imaging/features/surf.h"
#include "imaging/image_helpers.h"
#include "ocr/gray_image.h"
#include "ocr/identity/paper_number_box.h"
#include "ocr/pages/nearby_pairs.h"
#include "ocr/pages/pages_matcher.h"
#include "ocr/pages/pages_quick_matcher.h"
#include "ocr/pages/quick_page_match.h"
#include "ocr/pages/surf_page_match.h"
#include "ocr/test_paper_discern.h"
#include "sheets/sheets.h"
#include "support/matching_model.h"

namespace {

using sheets::Kind;

// A school's own paper: no marks, light rulings, and row upon row that look alike.
sheets::Design ownPaper(sheets::Format format = sheets::Format::A4) {
    sheets::Design design{.format = format, .locatingMarks = false, .heavyFrames = false};
    design.sections = {{Kind::ChoiceRows, 40}};
    if (design.pages() == 2)
        design.sections = {{Kind::ChoiceRows, 40}, {Kind::Written, 3}, {Kind::ChoiceColumns, 30}, {Kind::Written, 2}};
    return design;
}

sheets::Sheet pupilsSheet(const sheets::Design& design, unsigned seed, const sheets::Scanner& scanner) {
    sheets::Answers answers = sheets::randomAnswers(design, seed);
    answers.sloppy = false;
    return sheets::make(design, answers, scanner);
}

QV_TASK_STATE read(const cv::Mat& scan, const QvPaperInfo& model, QvPaperInfo& paper,
                   const QvDiscernParams& params = {}) {
    cv::Mat joined;
    return qvDiscernPaper(scan, joined, paper, params, QV_MARKING_MODE_TRACELESS, &model, true);
}

std::wstring choicesOf(const QvPaperInfo& paper) {
    std::wstring text = qvStudentIdText(paper.studentId);
    for (const QvQuestionInfo& question : paper.questions)
        text += qvIsChoice(question.type) ? L' ' + question.answer : L"";
    return text;
}

void expectRead(const sheets::Sheet& sheet, const QvPaperInfo& model) {
    QvPaperInfo paper;
    ASSERT_EQ(read(sheet.image, model, paper), QV_TASK_STATE_SUCCESS);
    expectPagesAt(paper, sheet.truth, 4);
    EXPECT_EQ(choicesOf(paper), choicesOf(sheet.truth));
}

TEST(Matching, LocatesTwoPagesSwappedOrTurnedOverByEitherMatcher) {
    const sheets::Design design = ownPaper(sheets::Format::A4BothSides);
    const QvPaperInfo batchModel = matchingModelOf(design);
    const QvPaperInfo freshModel = batchModel;
    const sheets::Scanner scanners[] = {
        {.skew = 0.5},
        {.skew = -1, .backFirst = true, .noise = 3, .paperGray = 235},
        {.quarterTurns = 2, .shift = {8, -8}},
        {.skew = 1.5, .quarterTurns = 2, .backFirst = true, .blur = 0.4},
    };
    for (unsigned seed = 0; const sheets::Scanner& scanner : scanners) {
        SCOPED_TRACE(seed);
        const sheets::Sheet sheet = pupilsSheet(design, seed++, scanner);
        expectRead(sheet, QvPaperInfo(freshModel));
        expectRead(sheet, batchModel);
    }
    EXPECT_EQ(batchModel.modelPages.history.get().quickSuccesses, 3);
}

// The place of the sheet before settles most sheets; the quick matcher is asked only where it does not, or where the
// sheet lies too far from there, and SURF where neither finds the page.
TEST(Matching, StartsFromTheSheetBeforeThenTriesTheQuickMatcherThenSurf) {
    const QvPaperInfo model = framedOn(matchingModelOf(ownPaper()), pupilsSheet(ownPaper(), 0, {.dpi = 200}));
    const struct {
        sheets::Scanner scanner;
        int successes, failures;
    } batch[] = {
        {{.dpi = 200}, 0, 0},
        {{.dpi = 200, .skew = -2, .shift = {0, 12}, .blur = 0.5, .noise = 6, .paperGray = 220}, 0, 0},
        {{.dpi = 200, .shift = {0, 60}}, 1, 0},
        {{.dpi = 200, .quarterTurns = 2}, 2, 0},
        {{.dpi = 200, .quarterTurns = 2, .scale = 0.97}, 2, 1},
        {{.quarterTurns = 1}, 2, 1},  // the last page would not lie on this scan: not tried, so not counted
    };
    for (unsigned seed = 0; const auto& [scanner, successes, failures] : batch) {
        SCOPED_TRACE(seed);
        expectRead(pupilsSheet(ownPaper(), seed++, scanner), model);
        EXPECT_EQ(model.modelPages.history.get().quickSuccesses, successes);
        EXPECT_EQ(model.modelPages.history.get().quickFailures, failures);
    }
}

// A feeder's batch: each sheet lies a little askew and off place, as the one before did not.
TEST(Matching, AfterTheFirstSheetAUniformBatchIsPlacedFromTheSheetBefore) {
    constexpr int kSheets = 11;
    const QvPaperInfo model = framedOn(matchingModelOf(ownPaper()), pupilsSheet(ownPaper(), 0, {.dpi = 200}));
    for (unsigned seed = 0; seed < kSheets; ++seed) {
        SCOPED_TRACE(seed);
        const double wobble = static_cast<double>(seed % 5) - 2;
        const sheets::Scanner scanner{
            .dpi = 200, .skew = wobble / 2, .shift = {3 * wobble, -2 * wobble}, .noise = 3, .seed = seed};
        expectRead(pupilsSheet(ownPaper(), seed, scanner), model);
        const QvMatchHistory history = model.modelPages.history.get();
        EXPECT_EQ(history.quickSuccesses + history.quickFailures, 0);
        EXPECT_EQ(history.lastQuickPages.size(), 1U);
    }
}

TEST(Matching, RefusesBlankAndForeignPages) {
    const QvPaperInfo model = matchingModelOf(ownPaper());
    const sheets::Sheet own = sheets::make(ownPaper());
    qvQuickMatcherStartFrom(own.truth, model.modelPages);
    const auto another = [](const std::vector<sheets::Section>& sections) {
        sheets::Design design = ownPaper();
        design.title = L"高一年级英语月考";
        design.printedNumber = L"7391846";
        design.sections = sections;
        return pupilsSheet(design, 1, {}).image;
    };
    const cv::Mat scans[] = {
        cv::Mat(own.image.size(), CV_8UC3, kPaperWhite),
        another({{Kind::Written, 4}}),
        another({{Kind::ChoiceColumns, 40}}),
        another({{Kind::ChoiceRows, 12}, {Kind::Written, 3}}),
    };
    QvPaperInfo paper;
    for (const cv::Mat& scan : scans)
        EXPECT_NE(read(scan, QvPaperInfo(model), paper), QV_TASK_STATE_SUCCESS) << &scan - scans;

    // Where even the bubbles coincide, only the paper number tells.
    ASSERT_TRUE(qvPaperNumberBoxInit());
    EXPECT_EQ(read(another({{Kind::ChoiceRows, 30, 6}}), model, paper, {.checkPaperId = QV_CHECK_AGAINST_MODEL}),
              QV_TASK_STATE_PAPER_NUMBER_DIFFERS);
    QvModelPages none;
    EXPECT_FALSE(qvPageMatcherCheckModelPage(scans[0]));
    EXPECT_FALSE(qvPageMatcherMakeModelPages(none, {own.image, scans[0]}));
}

TEST(Matching, AdaptsItsSpeedToTheScans) {
    const QvPaperInfo model = matchingModelOf(ownPaper());
    const cv::Mat crisp = sheets::make(ownPaper()).image;
    const cv::Mat pale = crisp * 0.4 + cv::Scalar::all(150);
    const auto levelAfter = [&](const cv::Mat& scan) {
        QvPaperInfo paper;
        QvMatcherScan features;
        EXPECT_EQ(qvFindPagesForMatcher(paper, scan, {}, model, features), QV_TASK_STATE_SUCCESS);
        return model.modelPages.history.get().speedLevel;
    };
    EXPECT_EQ(levelAfter(pale), 2);
    for (const int level : {2, 2, 2, 2, 3})  // after one slow-down it takes ten points, two for each excellent result
        EXPECT_EQ(levelAfter(crisp), level);
}

// Corners are filed by their rounded 10-pixel cell, so those rounded past the last column or row are not paired.
TEST(Matching, QuickPairsLeaveOutCornersRoundedOffTheCellGrid) {
    const std::vector<cv::Point2f> places{{398, 50}, {200, 97}, {200, 50}};
    QvPageFeature feature;
    feature.descriptors = cv::Mat(0, 32, CV_8UC1);
    for (std::size_t i = 0; i < places.size(); ++i) {
        feature.keypoints.emplace_back(places[i], 7.F);
        feature.descriptors.push_back(cv::Mat(1, 32, CV_8UC1, cv::Scalar::all(std::array{0x00, 0xFF, 0x0F}[i])));
    }
    const std::vector<QvPointPair> pairs = qvFindNearbyPairs(feature, feature, {400, 100}).take(10);
    ASSERT_EQ(pairs.size(), 1U);
    EXPECT_EQ(pairs[0].src, places[2]);
}

// The slow way round: every corner is looked at, in the order of the 10-pixel cells they are filed by.
std::vector<QvPointPair> mostSimilarWithinReach(const QvPageFeature& model, const QvPageFeature& cutOut,
                                                cv::Size size) {
    constexpr int kTooDifferent = 28;
    const int columns = cvCeil(size.width / 10.F);
    const auto cellOf = [&](const cv::KeyPoint& k) { return cvRound(k.pt.y / 10) * columns + cvRound(k.pt.x / 10); };
    std::vector<int> order;
    for (int j = 0; j < cutOut.descriptors.rows; ++j) {
        if (0 <= cellOf(cutOut.keypoints[j]) && cellOf(cutOut.keypoints[j]) < columns * cvCeil(size.height / 10.F))
            order.push_back(j);
    }
    std::ranges::stable_sort(order, {}, [&](int j) { return cellOf(cutOut.keypoints[j]); });
    QvBestPairs pairs;
    for (int k = 0; k < model.descriptors.rows; ++k) {
        int best = kTooDifferent;
        int second = kTooDifferent;
        cv::Point2f found;
        for (const int j : order) {
            const cv::Point2f apart = cutOut.keypoints[j].pt - model.keypoints[k].pt;
            const int difference =
                static_cast<int>(cv::norm(model.descriptors.row(k), cutOut.descriptors.row(j), cv::NORM_HAMMING));
            if (apart.dot(apart) > 100.F * 100.F || difference >= second)
                continue;
            second = difference < best ? best : difference;
            if (difference < best) {
                best = difference;
                found = cutOut.keypoints[j].pt;
            }
        }
        const double ambiguity = second > 0 ? static_cast<double>(best) / second : 1;
        if (best < kTooDifferent)
            pairs.add(model.keypoints[k].pt, found, (ambiguity + static_cast<double>(best) / kTooDifferent) / 2);
    }
    return pairs.take(SIZE_MAX);
}

// Rows of alike bubbles give corners with many near twins, so that the quick ways of ruling corners out are tried hard.
TEST(Matching, QuickPairsAreTheMostSimilarCornersWithinReach) {
    const cv::Mat page = qvRequireGray(pupilsSheet(ownPaper(), 7, {}).image, "test");
    cv::Mat moved;
    cv::warpAffine(page, moved, cv::Matx23d(1, 0.01, 6, -0.01, 1, 3), page.size(), cv::INTER_LINEAR,
                   cv::BORDER_CONSTANT, 255);
    QvPageFeature model;
    QvPageFeature cutOut;
    ASSERT_TRUE(qvQuickMakePageFeature(page, model));
    ASSERT_TRUE(qvQuickMakePageFeature(moved, cutOut));
    const std::vector<QvPointPair> expected = mostSimilarWithinReach(model, cutOut, page.size());
    const std::vector<QvPointPair> pairs = qvFindNearbyPairs(model, cutOut, page.size()).take(SIZE_MAX);
    ASSERT_EQ(pairs.size(), expected.size());
    ASSERT_GT(pairs.size(), 100U);
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        EXPECT_EQ(pairs[k].src, expected[k].src) << k;
        EXPECT_EQ(pairs[k].dst, expected[k].dst) << k;
        EXPECT_EQ(pairs[k].value, expected[k].value) << k;
    }
}

TEST(Matching, QuickMatcherGivesUpAfterTwentyOneFailures) {
    const QvPaperInfo model = matchingModelOf(ownPaper());
    const sheets::Sheet sheet = sheets::make(ownPaper());
    QvPaperInfo paper;
    QvScanViews views(sheet.image, {}, model.modelPages.pageGrayImgs);
    for (int i = 0; i < 20; ++i)
        qvQuickMatcherRecordResult(sheet.truth, model, QV_TASK_STATE_PAGE_NOT_FOUND);
    EXPECT_EQ(qvFindPagesForQuickMatcher(paper, sheet.image, model, views), QV_TASK_STATE_SUCCESS);
    qvQuickMatcherRecordResult(sheet.truth, model, QV_TASK_STATE_PAGE_NOT_FOUND);
    EXPECT_EQ(qvFindPagesForQuickMatcher(paper, sheet.image, model, views), QV_TASK_STATE_CANCELLED);
}

TEST(Matching, EightWorkersShareOneModelWhileItIsCopied) {
    const QvPaperInfo model = matchingModelOf(ownPaper());
    // Each worker leaves its sheet's place as the next start while the others copy the model.
    const sheets::Sheet batch[] = {pupilsSheet(ownPaper(), 1, {.skew = 1}),
                                   pupilsSheet(ownPaper(), 2, {.scale = 0.98})};
    qvQuickMatcherStartFrom(batch[0].truth, model.modelPages);
    constexpr int kWorkers = 8;
    std::vector<std::future<void>> workers;
    workers.reserve(kWorkers);
    for (int i = 0; i < kWorkers; ++i) {
        workers.push_back(std::async(std::launch::async, [&, i] {
            expectRead(batch[i % 2], model);
            EXPECT_EQ(QvModelPages(model.modelPages).history.get().lastQuickPages.size(), 1U);
        }));
    }
    for (std::future<void>& worker : workers)
        worker.get();
    EXPECT_EQ(model.modelPages.history.get().lastQuickPages.size(), 1U);
}

TEST(Matching, PlacesASheetIdenticallyWhateverWasReadBefore) {
    const QvPaperInfo model = matchingModelOf(ownPaper());
    const cv::Mat scan = pupilsSheet(ownPaper(), 1, {.skew = 1, .noise = 4}).image;
    QvPaperInfo first;
    QvPaperInfo second;
    QvMatcherScan firstFeatures;
    ASSERT_EQ(qvFindPagesForMatcher(first, scan, {}, model, firstFeatures), QV_TASK_STATE_SUCCESS);
    cv::theRNG().next();
    QvMatcherScan secondFeatures;
    ASSERT_EQ(qvFindPagesForMatcher(second, scan, {}, model, secondFeatures), QV_TASK_STATE_SUCCESS);
    EXPECT_EQ(first.pages[0].position.center, second.pages[0].position.center);
}

// A reading searches a scan again from a model's first level where a search from the level that the sheets before left
// found a place that the fit does not settle. In the features kept from the first search, the second places the page
// where a search of the scan alone does.
TEST(Matching, SearchesAScanAgainInItsKeptFeaturesAsIfAlone) {
    const QvPaperInfo model = matchingModelOf(ownPaper());
    const cv::Mat scan = pupilsSheet(ownPaper(), 1, {.skew = 1, .noise = 4}).image;
    const int firstLevel = qvFirstSpeedLevel(model.modelPages);
    QvMatcherScan kept;
    QvPaperInfo fast;
    ASSERT_EQ(qvFindPagesForMatcherFrom(fast, scan, {}, model, kFastestLevel, kept), QV_TASK_STATE_SUCCESS);
    QvPaperInfo again;
    ASSERT_EQ(qvFindPagesForMatcherFrom(again, scan, {}, model, firstLevel, kept), QV_TASK_STATE_SUCCESS);
    QvMatcherScan fresh;
    QvPaperInfo alone;
    ASSERT_EQ(qvFindPagesForMatcherFrom(alone, scan, {}, model, firstLevel, fresh), QV_TASK_STATE_SUCCESS);
    const cv::RotatedRect& found = again.pages[0].position;
    const cv::RotatedRect& expected = alone.pages[0].position;
    EXPECT_EQ(found.center, expected.center);
    EXPECT_EQ(found.size, expected.size);
    EXPECT_EQ(found.angle, expected.angle);
}

TEST(Matching, AnExceptionFromTheImageLibraryFailsOnlyTheSheet) {
    const cv::Mat page = sheets::makeJoined(ownPaper()).image(cv::Rect(0, 0, 400, 300));
    QvPaperInfo model;
    ASSERT_TRUE(qvPageMatcherMakeModelPages(model.modelPages, {page}));
    qvPageMatcherSetPagePos(model, page.size(), {{{200, 150}, cv::Size2f(page.size()), 0}}, {page});
    qvQuickMatcherStartFrom(model, model.modelPages);
    // The page is found where it lay, and cutting it out of so wide a scan makes the library throw.
    cv::Mat tooWideToWarp(300, 33000, page.type(), kPaperWhite);
    page.copyTo(tooWideToWarp(cv::Rect({}, page.size())));
    QvPaperInfo paper;
    EXPECT_EQ(read(tooWideToWarp, model, paper), QV_TASK_STATE_RECOGNITION_ERROR);
}

}  // namespace

namespace {

// Of unit length, as SURF's descriptors are.
cv::Mat1f randomRows(int rows, unsigned seed) {
    cv::Mat1f descriptors(rows, kSurfDescriptorLength);
    cv::RNG(seed).fill(descriptors, cv::RNG::NORMAL, 0, 1);
    for (int i = 0; i < rows; ++i)
        cv::normalize(descriptors.row(i), descriptors.row(i));
    return descriptors;
}

}  // namespace

// Each level's keypoints are the first of the slower level's, on the page and on the scan. Whatever levels were tried
// before, a level finds what one search of its own keypoints finds, for every keypoint that has one within reach, and
// nothing for the others.
TEST(Matching, EachLevelFindsTheNearestKeypointsWhateverWasTriedBefore) {
    const std::vector<int> modelCounts{50, 31, 31, 9};
    const std::vector<int> scanCounts{70, 40, 17, 17};
    const cv::Mat1f model = randomRows(modelCounts[0], 1);
    const cv::Mat1f scan = randomRows(scanCounts[0], 2);
    const auto alone = [&](int level) {
        std::vector<LwcvNearest> nearest(modelCounts[level]);
        lwcvOfferNearest(LwcvDescriptorSteps(model, cv::Range(0, modelCounts[level])),
                         LwcvDescriptorSteps(scan, cv::Range(0, scanCounts[level])), nearest);
        return nearest;
    };
    // As near as half of the slowest level's nearest lie.
    std::vector<float> nearestOfAll;
    for (const LwcvNearest& nearest : alone(0))
        nearestOfAll.push_back(nearest.squaredDistances[0]);
    std::ranges::nth_element(nearestOfAll, nearestOfAll.begin() + modelCounts[0] / 2);
    const float reach = nearestOfAll[modelCounts[0] / 2];
    for (const std::vector<int>& order : {std::vector{0, 1, 2, 3}, {3, 2, 1, 0}, {1, 3, 0, 2}}) {
        QvNearestByLevel byLevel(modelCounts, scanCounts, reach);
        int withinReach = 0;
        for (const int level : order) {
            const std::vector<LwcvNearest> found =
                byLevel.at(level, model.rowRange(0, modelCounts[level]), scan.rowRange(0, scanCounts[level]));
            std::vector<LwcvNearest> expected = alone(level);
            ASSERT_EQ(found.size(), expected.size());
            for (std::size_t k = 0; k < found.size(); ++k) {
                if (expected[k].squaredDistances[0] >= reach)
                    expected[k] = {};
                else
                    ++withinReach;
                EXPECT_EQ(found[k].indices, expected[k].indices) << "level " << level << ", keypoint " << k;
                EXPECT_EQ(found[k].squaredDistances, expected[k].squaredDistances) << level << ", " << k;
            }
        }
        EXPECT_GT(withinReach, 0);
    }
}
