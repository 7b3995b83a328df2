// Whether a sheet's questions stand on the model's print, where a 1-bit scan kept only part of it.
#include "ocr/model_print_check.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

// Pixels of the joined page, 100 to the inch.
constexpr int kOption = 16;
constexpr int kRows = 12;
constexpr int kPaper = 250;
constexpr int kPrint = 110;

// `count` questions of four rings of `side` pixels, the first at `first`, in columns of `rows`: `down` from one to
// the next down a column, `across` from one column to the next and `option` from one option to the next.
struct Lattice {
    int count = kRows;
    int rows = kRows;
    cv::Point down{0, 24};
    cv::Point across{0, 0};
    cv::Point option{24, 0};
    int side = kOption;
    cv::Point first{40, 30};
};

std::vector<QvQuestionInfo> questionsOf(const Lattice& lattice) {
    std::vector<QvQuestionInfo> questions(static_cast<std::size_t>(lattice.count));
    for (int i = 0; i < lattice.count; ++i) {
        QvQuestionInfo& question = questions[static_cast<std::size_t>(i)];
        const cv::Point at = lattice.first + i % lattice.rows * lattice.down + i / lattice.rows * lattice.across;
        for (int option = 0; option < 4; ++option)
            question.itemPos.emplace_back(at + option * lattice.option, cv::Size(lattice.side, lattice.side));
        question.pos = {question.itemPos.front() | question.itemPos.back()};
    }
    return questions;
}

// A column of questions, each option `pitch` after the one before.
Lattice column(int pitch) {
    return {.option = {pitch, 0}};
}

cv::Mat printed(const std::vector<QvQuestionInfo>& questions) {
    cv::Size size(260, 340);
    for (const QvQuestionInfo& question : questions) {
        size.width = std::max(size.width, question.pos.front().br().x + 40);
        size.height = std::max(size.height, question.pos.front().br().y + 40);
    }
    cv::Mat page(size, CV_8UC1, cv::Scalar(kPaper));
    for (const QvQuestionInfo& question : questions) {
        for (const cv::Rect& item : question.itemPos) {
            const cv::Point2f centre = (cv::Point2f(item.tl()) + cv::Point2f(item.br())) / 2;
            cv::circle(page, centre, item.width / 2 - 1, cv::Scalar(kPrint), 1, cv::LINE_AA);
        }
    }
    return page;
}

QvPaperInfo modelOf(const cv::Mat& page, const std::vector<QvQuestionInfo>& questions) {
    QvPaperInfo model;
    model.pagePos = {cv::Rect({}, page.size())};
    model.modelPages.pageGrayImgs = {page};
    model.questions = questions;
    return model;
}

// A 1-bit mode set light: black only where the print is darkest, its lines broken into dashes of `dash` pixels.
cv::Mat scannedLight(const cv::Mat& page, int dash) {
    cv::Mat scan;
    cv::threshold(page, scan, (kPrint + kPaper) / 2, UCHAR_MAX, cv::THRESH_BINARY);
    for (int y = 0; y < scan.rows; ++y) {
        for (int x = 0; x < scan.cols; ++x) {
            if ((x / dash + y / dash) % 2 == 0)
                scan.at<uchar>(y, x) = UCHAR_MAX;
        }
    }
    return scan;
}

double shareOnPrint(const cv::Mat& sheet, const std::vector<QvQuestionInfo>& onSheet, const QvPaperInfo& model,
                    QvScanKind kind) {
    std::vector<QvQuestionInfo> located = model.questions;
    for (std::size_t i = 0; i < located.size(); ++i)
        located[i].itemPos = onSheet[i].itemPos;
    return qvDoubtQuestionsOffModelPrint(located, model.questions, sheet, model, {kind}).value_or(-1);
}

// Print kept only at every other pixel, as a light 1-bit scan of grainy paper keeps it, is still the form's own; the
// same taken for a grey scan is not, and a grid of another pitch broken up so is not either.
TEST(ModelPrintCheck, ALightOneBitScansBrokenPrintShowsTheModelsAndAnotherGridsDoesNot) {
    constexpr double kFormsOwn = 0.7;  // of the questions on the model's print, below which a page is another form's
    const std::vector<QvQuestionInfo> own = questionsOf(column(24));
    const QvPaperInfo model = modelOf(printed(own), own);
    const cv::Mat sheet = scannedLight(printed(own), 1);
    EXPECT_GE(shareOnPrint(sheet, own, model, QvScanKind::Bilevel), kFormsOwn);
    EXPECT_LT(shareOnPrint(sheet, own, model, QvScanKind::Grey), kFormsOwn);

    const std::vector<QvQuestionInfo> other = questionsOf(column(30));
    for (const int dash : {1, 2}) {
        SCOPED_TRACE(dash);
        EXPECT_GE(shareOnPrint(scannedLight(printed(own), dash), own, model, QvScanKind::Bilevel), kFormsOwn);
        EXPECT_LT(shareOnPrint(scannedLight(printed(other), dash), other, model, QvScanKind::Bilevel), kFormsOwn);
    }
}

// A 1-bit scan of the page that lost a `share` of its print at random, as a light mode does to thin lines.
cv::Mat droppedOut(const cv::Mat& page, double share, unsigned seed) {
    cv::Mat scan;
    cv::threshold(page, scan, (kPrint + kPaper) / 2, UCHAR_MAX, cv::THRESH_BINARY);
    cv::RNG rng(seed);
    for (int y = 0; y < scan.rows; ++y) {
        for (int x = 0; x < scan.cols; ++x) {
            if (rng.uniform(0.0, 1.0) < share)
                scan.at<uchar>(y, x) = UCHAR_MAX;
        }
    }
    return scan;
}

// A model framed on a light 1-bit scan has lost its print in other places than each sheet has.
TEST(ModelPrintCheck, ALightOneBitModelAndSheetShowOnePrintThoughBrokenApart) {
    constexpr double kFormsOwn = 0.7;
    constexpr double kLost = 0.6;
    const std::vector<QvQuestionInfo> own = questionsOf(column(24));
    const QvPaperInfo model = modelOf(droppedOut(printed(own), kLost, 1), own);
    EXPECT_GE(shareOnPrint(droppedOut(printed(own), kLost, 2), own, model, QvScanKind::Bilevel), kFormsOwn);
    const std::vector<QvQuestionInfo> other = questionsOf(column(30));
    EXPECT_LT(shareOnPrint(droppedOut(printed(other), kLost, 3), other, model, QvScanKind::Bilevel), kFormsOwn);
}

// The page as a grey scan shows it: its print at `darkness` of its own darkness against the paper, spread by `blur`
// pixels.
cv::Mat inGrey(const cv::Mat& page, double darkness, double blur) {
    cv::Mat scan;
    page.convertTo(scan, CV_8UC1, darkness, kPaper * (1 - darkness));
    if (blur > 0)
        cv::GaussianBlur(scan, scan, {}, blur);
    return scan;
}

// The page lit less towards its right edge, where its paper is a quarter greyer.
cv::Mat unevenlyLit(const cv::Mat& page) {
    cv::Mat lit(page.size(), CV_32F);
    for (int x = 0; x < page.cols; ++x)
        lit.col(x).setTo(1 - 0.25 * x / page.cols);
    cv::Mat scan;
    page.convertTo(scan, CV_32F);
    scan = scan.mul(lit);
    scan.convertTo(scan, CV_8UC1);
    return scan;
}

// The blank back of a filled-in sheet shows its front through the paper, and a form whose columns mirror onto
// themselves puts that print just where the model's lies; it is far fainter than a sheet's, however light or soft the
// sheet was scanned, and through a model whose paper greys across the page as well.
TEST(ModelPrintCheck, PrintFarFainterThanTheModelsIsNoSheetOfTheForm) {
    constexpr double kFormsOwn = 0.7;
    const std::vector<QvQuestionInfo> own = questionsOf(column(24));
    const struct {
        double darkness;
        double blur;
        bool formsOwn;
    } cases[] = {
        {1, 0, true},      // as printed
        {0.6, 0, true},    // scanned light
        {0.7, 1, true},    // light and out of focus
        {0.25, 0, false},  // through the paper
        {0.25, 1, false},  // and softened by it
    };
    for (const bool unevenModel : {false, true}) {
        const QvPaperInfo model = modelOf(unevenModel ? unevenlyLit(printed(own)) : printed(own), own);
        for (const auto& [darkness, blur, formsOwn] : cases) {
            const double share = shareOnPrint(inGrey(printed(own), darkness, blur), own, model, QvScanKind::Grey);
            EXPECT_EQ(share >= kFormsOwn, formsOwn) << "darkness " << darkness << ", blur " << blur
                                                    << (unevenModel ? ", model lit unevenly: " : ": ") << share;
        }
    }
    // Rows under white paper show no print at all, and say nothing of how faint the rest is: counted as print, these
    // five of twelve would take a sheet scanned light below the least darkness. Half the rows or more showing nothing
    // is a form of fewer questions.
    const QvPaperInfo model = modelOf(printed(own), own);
    for (const auto& [hiddenRows, formsOwn] : {std::pair{5, true}, std::pair{6, false}}) {
        cv::Mat hidden = inGrey(printed(own), 0.6, 0);
        const int between = (own[hiddenRows - 1].itemPos[0].br().y + own[hiddenRows].itemPos[0].y) / 2;
        hidden(cv::Rect(0, 0, hidden.cols, between)).setTo(kPaper);
        EXPECT_EQ(shareOnPrint(hidden, own, model, QvScanKind::Grey) >= kFormsOwn, formsOwn) << hiddenRows;
    }
}

// Two columns of questions, and a page whose grid goes on in a third column beside them: another form. The same
// third column showing through the paper from the back, at a sixth of the print's darkness, has the shape of the
// grid but no ink, and is no more of it.
TEST(ModelPrintCheck, AGridGoingOnBesideTheLastColumnIsAnotherFormUnlessItOnlyShowsThroughThePaper) {
    constexpr double kFormsOwn = 0.7;
    constexpr int kColumnRows = 8;
    constexpr int kPitch = 130;
    const auto columns = [](int count) {
        return questionsOf({.count = count * kColumnRows, .rows = kColumnRows, .across = {kPitch, 0}});
    };
    const std::vector<QvQuestionInfo> own = columns(2);
    const cv::Mat wider = printed(columns(3));
    cv::Mat ownPage(wider.size(), CV_8UC1, cv::Scalar(kPaper));
    const cv::Mat twoColumns = printed(own);
    twoColumns.copyTo(ownPage(cv::Rect({}, twoColumns.size())));
    const QvPaperInfo ownModel = modelOf(ownPage, own);
    EXPECT_LT(shareOnPrint(wider, own, ownModel, QvScanKind::Grey), kFormsOwn);
    // Where the model's own grid goes on, as where an examination asks fewer questions than its form prints, so does
    // the sheet's.
    EXPECT_GE(shareOnPrint(wider, own, modelOf(wider, own), QvScanKind::Grey), kFormsOwn);

    cv::Mat throughThePaper = ownPage.clone();
    const cv::Mat back = inGrey(wider, 1 / 6.0, 1);
    const cv::Rect thirdColumn(40 + 2 * kPitch - 10, 0, kPitch, back.rows);
    back(thirdColumn).copyTo(throughThePaper(thirdColumn));
    EXPECT_GE(shareOnPrint(throughThePaper, own, ownModel, QvScanKind::Grey), kFormsOwn);
}

// A row of 16 questions of rings of 12 pixels, whose options go down, each question `pitch` after the one before.
std::vector<QvQuestionInfo> row(int pitch) {
    return questionsOf(
        {.count = 16, .rows = 1, .across = {pitch, 0}, .option = {0, 16}, .side = 12, .first = {30, 40}});
}

// Each of the model's questions where a sheet's grid has its nearest one.
std::vector<QvQuestionInfo> nearestOf(const std::vector<QvQuestionInfo>& onModel,
                                      const std::vector<QvQuestionInfo>& onSheet) {
    std::vector<QvQuestionInfo> located;
    for (const QvQuestionInfo& wanted : onModel) {
        const auto distance = [&](const QvQuestionInfo& question) {
            return std::abs(question.pos.front().x - wanted.pos.front().x);
        };
        located.push_back(*std::ranges::min_element(onSheet, {}, distance));
    }
    return located;
}

// Letters printed inside the circles instead of before them leave each question's options alike and bring them
// closer together: each of the model's questions is located on the nearest of the sheet's, around which the print is
// the model's own, and only the steps from one to the next tell the grids apart. A print run 3 % wider steps as its
// own grid does.
TEST(ModelPrintCheck, AGridOfAnotherPitchIsToldByTheStepsBetweenItsQuestions) {
    constexpr double kFormsOwn = 0.7;
    const std::vector<QvQuestionInfo> own = row(34);
    const QvPaperInfo model = modelOf(printed(own), own);
    const struct {
        int pitch;
        bool formsOwn;
    } cases[] = {{34, true}, {35, true}, {33, true}, {26, false}, {30, false}};
    for (const auto& [pitch, formsOwn] : cases) {
        const std::vector<QvQuestionInfo> sheet = row(pitch);
        const double share = shareOnPrint(printed(sheet), nearestOf(own, sheet), model, QvScanKind::Grey);
        EXPECT_EQ(share >= kFormsOwn, formsOwn) << "pitch " << pitch << ": " << share;
    }
}

// A grid boxed in blocks of fewer rows, whose blocks lie a row apart, shows a row of nothing where the model's column
// runs on, and after it the next block; the rows hidden under a strip of white paper over one row say nothing of that.
TEST(ModelPrintCheck, GapsInTheModelsColumnAreAnotherFormsBlocksUnlessOneRowIsHidden) {
    constexpr double kFormsOwn = 0.7;
    const std::vector<QvQuestionInfo> own = questionsOf(column(24));
    const QvPaperInfo model = modelOf(printed(own), own);
    const auto withRowsBlank = [&](const std::vector<int>& rows) {
        cv::Mat page = printed(own);
        constexpr int kAround = 3;  // pixels of paper laid over the row beyond its options
        for (const int row : rows) {
            const cv::Rect options = own[static_cast<std::size_t>(row)].pos.front();
            page(options - cv::Point(kAround, kAround) + cv::Size(2 * kAround, 2 * kAround)).setTo(kPaper);
        }
        return page;
    };
    EXPECT_LT(shareOnPrint(withRowsBlank({5, 10}), own, model, QvScanKind::Grey), kFormsOwn);
    EXPECT_GE(shareOnPrint(withRowsBlank({5}), own, model, QvScanKind::Grey), kFormsOwn);
}

// Framed blocks of a grid, a row apart: the gap between two shows their frames' lines where the model's column runs
// on, and the block after it lies part of a row further on than the model's rows.
TEST(ModelPrintCheck, FramedGapsInTheModelsColumnAreAnotherFormsBlocks) {
    constexpr double kFormsOwn = 0.7;
    constexpr int kFurtherOn = 8;  // pixels, past each gap
    const std::vector<QvQuestionInfo> own = questionsOf(column(24));
    const QvPaperInfo model = modelOf(printed(own), own);
    const auto withGapsAt = [&](const std::vector<std::size_t>& gaps) {
        std::vector<QvQuestionInfo> onSheet = own;
        std::vector<QvQuestionInfo> printedOnes;
        int down = 0;
        for (std::size_t i = 0; i < onSheet.size(); ++i) {
            for (cv::Rect& item : onSheet[i].itemPos)
                item.y += down;
            onSheet[i].pos = {onSheet[i].itemPos.front() | onSheet[i].itemPos.back()};
            if (std::ranges::find(gaps, i) == gaps.end()) {
                printedOnes.push_back(onSheet[i]);
                continue;
            }
            down += kFurtherOn;
        }
        cv::Mat page = printed(printedOnes);
        for (const std::size_t gap : gaps) {
            const cv::Rect row = onSheet[gap].pos.front();
            for (const int y : {row.y + 2, row.br().y - 2})
                cv::line(page, {row.x - 4, y}, {row.br().x + 4, y}, cv::Scalar(kPrint));
        }
        return shareOnPrint(page, onSheet, model, QvScanKind::Grey);
    };
    EXPECT_LT(withGapsAt({4, 8}), kFormsOwn);
    EXPECT_GE(withGapsAt({4}), kFormsOwn);
}

}  // namespace
